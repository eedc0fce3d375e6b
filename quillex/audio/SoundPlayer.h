#pragma once

#include <quillex/audio/GraphHelper.h>
#include <quillex/audio/PlayerStatus.h>

#include <memory>

class CHelperThreads;

// Plays the sound of one media file through a filter graph, with ranges, looping, fades and a call at the end of the
// stream. Any thread on which COM is initialised may call it. Times are in seconds, and volumes from 0 to 1.
class QUILLEX_API CSoundPlayer
{
public:
    // Runs on a thread of the player's. It may call the player, but not destroy it, nor wait for a thread that may be
    // inside Play, Load or Unload.
    using CompletionCallback = void (*)(long event, long param1, long param2, void* user);
    // Runs inside Load, on the new and still empty graph.
    using LoadCallback = void (*)(CSoundPlayer* player, void* user);

    CSoundPlayer();
    ~CSoundPlayer();

    bool Load(CString path);
    void Unload();

    // Always starts at the start of the range; FadeInNoWait is what resumes.
    bool Play(bool loop);
    // A negative start or end is that of the file.
    bool PlayRange(double start, double end, bool loop);
    bool Pause();
    bool Stop();

    HRESULT Seek(double seconds);
    bool SetPosition(double seconds);
    // At 44,100 a second, whatever the file's rate.
    bool SetPosition(int samples);
    bool SetPositionInSeconds(double seconds);
    double GetPosition();
    double GetPositionInSeconds();
    double GetLength();
    void SetVolume(double volume);

    bool IsPlaying();
    bool IsPaused();
    // A PlayerStatus.
    int GetStatus();

    // FadeIn starts at the start of the range, and FadeInNoWait where the graph stands; neither watches for the end of
    // the stream. A fade-out ends paused, with the volume restored.
    void FadeIn(double seconds);
    void FadeOut(double seconds);
    void FadeInNoWait(double seconds);
    void FadeOutNoWait(double seconds);
    void FadeThread();
    void KillFadeThread();

    void StartWaitForCompletionThread();
    void WaitForCompletionThread();
    void KillWaitForCompletionThread();

    // The filter goes in front of the audio renderer, of this file and of later ones. The graph must be stopped.
    HRESULT InsertExtraFilter(IBaseFilter* filter);
    HRESULT RemoveExtraFilter();
    HRESULT InsertFFDShowToGraph();
    void RemoveAllVideoFilters();

    CGraphHelper m_graph;
    // For an MP3 that the MP3 source filter does not take: offer the graph the stock decoder and splitter.
    bool m_bPreloadDecoder = false;
    // For any other file: offer it the ffdshow decoder.
    bool m_bInsertFFDShow = true;
    CompletionCallback m_pCompletionCallback = nullptr;
    void* m_pCompletionUser = nullptr;
    LoadCallback m_pLoadCallback = nullptr;
    void* m_pLoadUser = nullptr;

    // MP3 files are tried with the MP3 source filter first, until that fails once.
    static bool c_bUseZO3Rizura;

protected:
    enum FadeMode
    {
        kNoFade,
        kFadeIn,
        kFadeOut
    };

    CString m_szFileName;
    CComPtr<IBaseFilter> m_pDecoder;
    CComPtr<IBaseFilter> m_pSplitter;
    CComPtr<IBaseFilter> m_pMp3Source;
    CComPtr<IBaseFilter> m_pExtraFilter;
    // The graph goes on reporting that it runs after its stream has ended.
    bool m_bEnded = false;
    bool m_bLoop = false;
    // No end of the stream will ever be reported.
    bool m_bRunFailed = false;
    bool m_bRendersAnything = false;
    double m_dVolume = 1.0;
    double m_dFadeSeconds = 1.0;
    FadeMode m_fadeMode = kNoFade;
    // Never held while waiting for a thread, because the completion callback may call the player.
    CCritSec m_lock;

private:
    enum class Mp3SourceResult
    {
        kRefusedFile,
        kTookFile,
        kRendered
    };

    enum class StreamEnd
    {
        kComplete,
        kFailed,
        kNotAwaited
    };

    bool BuildGraph(const CString& path);
    void NoteWhatRenders();
    HRESULT RenderMp3(const CString& path);
    HRESULT RenderOtherFile(const CString& path);
    Mp3SourceResult TryMp3Source(const CString& path);
    void PreloadDecoder();
    HRESULT PlaceExtraFilter();

    HRESULT RunRange();
    bool IsInState(FILTER_STATE state);
    StreamEnd AwaitStreamEnd(HANDLE stop);

    void StartFade(FadeMode mode, double seconds);
    void Fade(FadeMode mode, double seconds, bool resume);

    const std::unique_ptr<CHelperThreads> m_pCompletionThreads;
    const std::unique_ptr<CHelperThreads> m_pFadeThreads;
};
