#pragma once

#include <quillex/audio/SoundFile.h>
#include <quillex/foundation/Buffer.h>

#include <platform/dshow/CritSec.h>
#include <platform/dshow/DirectShow.h>

#include <atomic>
#include <climits>
#include <memory>
#include <optional>
#include <utility>

class CFileViewSource;
class CWaveDump;
struct ISampleGrabber;
struct Mp3Extent;

// Reads whatever DirectShow can decode, as PCM. From the first Read or Seek on, a filter graph decodes ahead of the
// reader, as fast as it can, into a ring buffer. One thread at a time may use an object. Open initialises COM on its
// thread if nobody has.
class QUILLEX_API CMediaFile : public CSoundFile
{
public:
    CMediaFile();
    ~CMediaFile() override;

    bool Open(const char* name, int mode) override;
    bool Close() override;
    bool CanRead() override;
    // Gives fewer frames than asked at the end, and when it has waited about a second for the decoder. Gives every
    // frame that the decoder delivers, also past a length that was only foreseen.
    int Read(void* buffer, int frames) override;
    bool CanSeek() override;
    // From CFile::end, a positive number counts back.
    __int64 Seek(__int64 frames, int origin) override;
    __int64 GetPosition() override;
    // -1 until a file has been opened. Foreseen from the file until the end of the stream has been read, and from then
    // on the frames that the decoder has delivered.
    __int64 GetLength() override;

    // In bytes. The release step is how much of what has been read is given up at a time. 0 stands for
    // c_nDefaultBufferSize, and for a quarter of that.
    void ResizeBuffers(int bufferSize, int releaseStep);
    // Every later Open puts the filter behind the decoder. The host keeps it alive.
    bool InsertAdditionalFilter(IBaseFilter* filter);

    // In seconds, without decoding; 0 when it cannot be had. COM must be initialised for these three.
    static double GetPlayingTime(const char* name, bool fileSourceFallback);
    static bool FFDShowAudioFilterInstalled();
    // Adds a decoder of that class to the graph, or for null ffdshow's.
    static HRESULT InsertFFDShowToGraphExt(IGraphBuilder* graph, const GUID* classId);

    __int64 MediaTimeToSample(__int64 mediaTime) const;
    __int64 SampleToMediaTime(__int64 frame) const;
    static __int64 TimeToMediaTime(double seconds);
    static double MediaTimeToTime(__int64 mediaTime);

    // The part of Open that builds the graph.
    bool RenderFileAndInsertSampleGrabber(const char* name);
    // The ways in for decoded sound, on the graph's thread. They wait while the ring buffer is full.
    static void DumpSampleReceived(void* data, int bytes, IMediaSample* sample, void* user);
    void SampleReceived(void* data, int bytes, IMediaSample* sample, double seconds);
    // Takes the samples of m_pSampleGrabber, if a derived class has set one.
    void RegisterCallback();
    void Test() {}

    // Options for Open.
    bool m_bInsertFFDShow = true;
    bool m_bKeepVideo = false;
    bool m_bRequireAudioRenderer = true;
    // With the override, a decoder of this class takes the place of ffdshow and of the MP3 source filter.
    GUID m_decoderClass{};
    bool m_bDecoderOverride = false;

    static int c_nDefaultBufferSize;
    // In milliseconds: how long Open may take to build the graph, 10 seconds at first. DirectShow's building hangs
    // for good on some files; Open then fails, and the building is left to end by itself, holding the library.
    static int c_nBuildTimeout;
    // How MP3 files are opened: with the separately installed source filter, or with a splitter and a decoder that are
    // named beforehand. A failure changes these for the whole process, so that later files skip what did not work.
    static bool c_bUseZO3Rizura;
    static bool c_bForceMP3Scheme;

protected:
    CComPtr<IGraphBuilder> m_pGraph;
    // Each holds a reference, which Close releases.
    ISampleGrabber* m_pSampleGrabber = nullptr;
    CComPtr<IBaseFilter> m_pSampleGrabberFilter;

private:
    class Builder;

    static constexpr __int64 kUnknownLength = -1;

    HRESULT InsertFFDShowToGraph();
    void RemoveAllVideoFilters();
    void ReleaseGraph();

    static void DumpFlushed(void* user);
    void ResetStream();
    void Reposition(__int64 frame);
    void StartGraph();
    void DrainEvents();
    void SettleLength();
    int TakeBuffered(BYTE* output, int frames);
    // These need the buffer lock.
    int StoreWhatFits(BYTE* data, __int64 first, int frames);
    void RestartBufferAt(__int64 frame);
    __int64 BufferEnd() const;
    int ReleaseStepFrames() const;

    CComPtr<IMediaControl> m_pMediaControl;
    CComPtr<IMediaSeeking> m_pMediaSeeking;
    CComPtr<IMediaEvent> m_pMediaEvent;
    CComPtr<IBaseFilter> m_pMp3Source;
    CComPtr<IBaseFilter> m_pMpegSplitter;
    CComPtr<IBaseFilter> m_pMp3Decoder;
    CComPtr<IBaseFilter> m_pNullRenderer;
    // The source of an MP3 file, which a jump moves on to a frame shortly before the place asked for, since the
    // splitter would jump by its own guess. With it, the frames of the file.
    CComPtr<CFileViewSource> m_pFileView;
    std::unique_ptr<const Mp3Extent> m_pMp3Frames;
    CComPtr<IUnknown> m_pGrabCallback;
    IBaseFilter* m_pExtraFilter = nullptr;
    // Holds a reference.
    CWaveDump* m_pWaveDump = nullptr;
    bool m_bWaveDumpConnected = false;
    // The building ran out of time and goes on inside the graph, which must not be touched meanwhile.
    bool m_bGraphAbandoned = false;
    bool m_bStarted = false;
    bool m_bEndOfStream = false;
    std::atomic<bool> m_bClosing = false;
    __int64 m_nLength = kUnknownLength;
    // Set once the decoder has delivered the end of the stream.
    bool m_bLengthSettled = false;
    std::atomic<__int64> m_nReadPosition = 0;

    // The buffer lock guards the ring buffer and the number of its first frame.
    CCriticalSection m_bufferSection;
    CSingleLockEx m_bufferLock{&m_bufferSection};
    std::unique_ptr<CCyclicBuffer> m_pBuffer;
    __int64 m_nBufferStart = 0;
    // The end of what the graph has delivered since it last started over.
    __int64 m_nDeliveredEnd = 0;
    // After a jump into an MP3, the frames before this one are decoded only as a run-up and are not kept.
    __int64 m_nKeptFrom = LLONG_MIN;
    // Cleared by a jump until the graph delivers again: a splitter may give up at once after a jump.
    bool m_bEndIsTheLength = true;
    int m_nReleaseStep = 0;
    // Wakes the graph's thread from its wait for room.
    CEvent m_bufferChanged;

    // The seek lock guards the counting of frames. The two locks are never held together.
    CCritSec m_seekLock;
    // Where the graph goes on after the latest seek.
    std::optional<__int64> m_queuedSeek;
    // The samples after the queued seek, and after the latest one taken up, are placed by their times.
    bool m_bQueuedStamped = false;
    bool m_bStamped = false;
    __int64 m_nSeekBase = 0;
    __int64 m_nFramesSinceBase = 0;
    // From a seek to the end of its flush. The samples that still come meanwhile are dropped.
    std::atomic<bool> m_bRepositioning = false;
};

// Writes a graph file that CMedia::LoadGraphFile reads.
QUILLEX_API void SaveGraphToFile(IGraphBuilder* graph, const char* path);
// Writes a line of text for each filter and pin.
QUILLEX_API void DumpGraphToFile(IGraphBuilder* graph, const char* path);
