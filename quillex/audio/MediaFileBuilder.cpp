// Building the graph that decodes a file into the wave dump.
#include "MediaFile.h"

#include "FileView.h"
#include "GraphTools.h"
#include "Media.h"
#include "MediaTrace.h"
#include "Mp3Frames.h"
#include "WaveDump.h"

#include <platform/dshow/Lookups.h>
#include <quillex/foundation/Paths.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>

namespace
{

constexpr CLSID kNullRenderer{0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
constexpr DWORD kNeededSeeking = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration;
constexpr const char* kGraphDumpFile = "C:\\filter.txt";

struct BuildFailure
{
    int line;
};

// Wine's intelligent connect hangs for good on some small files.
struct BuildTimedOut
{};

struct DeadlinedCall
{
    std::function<HRESULT()> call;
    HRESULT result = E_PENDING;
    const qx::UniqueHandle done{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HMODULE library = nullptr;
};

DWORD WINAPI RunDeadlinedCall(void* parameter)
{
    std::shared_ptr<DeadlinedCall> state = std::move(*static_cast<std::shared_ptr<DeadlinedCall>*>(parameter));
    delete static_cast<std::shared_ptr<DeadlinedCall>*>(parameter);
    const HRESULT initialised = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    state->result = AfxCallGuarded(E_UNEXPECTED, [&] { return state->call(); });
    // The graph and its pins are released here, also when the caller has given up on them.
    state->call = nullptr;
    if (SUCCEEDED(initialised))
        ::CoUninitialize();
    ::SetEvent(state->done.Get());
    const HMODULE library = std::exchange(state, nullptr)->library;
    // The host may have unloaded the library meanwhile, all but this thread's hold on it.
    ::FreeLibraryAndExitThread(library, 0);
}

// The call runs on a thread of its own, which holds what the call captured, and the library, until it ends.
HRESULT CallWithin(DWORD milliseconds, std::function<HRESULT()> call)
{
    auto state = std::make_shared<DeadlinedCall>();
    state->call = std::move(call);
    if (!state->done || !::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                              reinterpret_cast<LPCSTR>(&RunDeadlinedCall), &state->library))
        return state->call();
    auto* const handed = new std::shared_ptr<DeadlinedCall>(state);
    const qx::UniqueHandle thread(::CreateThread(nullptr, 0, RunDeadlinedCall, handed, 0, nullptr));
    if (!thread)
    {
        delete handed;
        ::FreeLibrary(state->library);
        return state->call();
    }
    if (::WaitForSingleObject(state->done.Get(), milliseconds) != WAIT_OBJECT_0)
        throw BuildTimedOut{};
    return state->result;
}

void Require(bool holds, std::source_location where = std::source_location::current())
{
    if (!holds)
        throw BuildFailure{static_cast<int>(where.line())};
}

template <class Interface>
HRESULT Create(CComPtr<Interface>& object, const CLSID& classId)
{
    return object.CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER);
}

} // namespace

// One attempt at a graph. The sound is either rendered with the wave dump already in the graph, or rendered as the
// graph sees fit, after which the dump takes the audio renderer's place.
class CMediaFile::Builder
{
public:
    Builder(CMediaFile& file, const char* name)
        : m_file(file), m_name(name), m_wideName(m_name.Wide()), m_isMp3(GetFileExtension(name, true) == "mp3")
    {
        // The frames are counted while the graph is built, before it is known what the file holds.
        m_mp3Extent = std::async(std::launch::async, [path = m_name] { return MeasureMp3(path); });
    }

    bool Build()
    {
        m_trace.Point();
        m_trace.Text(m_name);
        m_file.ReleaseGraph();
        m_file.m_bClosing = false;
        return AfxCallGuarded(false, [&] {
            try
            {
                return RunSteps();
            }
            catch (const BuildFailure& failure)
            {
                m_trace.Number(failure.line);
                return false;
            }
            catch (const BuildTimedOut&)
            {
                m_trace.Point();
                m_file.m_bGraphAbandoned = true;
                return false;
            }
        });
    }

    // Nothing else could render the MP3 file, and the source filter was left out.
    bool WantsMp3Source() const { return m_wantsMp3Source; }

private:
    bool RunSteps()
    {
        CreateGraph();
        CreateDump();
        m_trace.Point();
        if (!(m_isMp3 && c_bUseZO3Rizura && RenderThroughMp3Source()) && !RenderThroughGraph())
            return false;
        m_trace.Point();
        if (!m_dumpAdded)
            ReplaceAudioRenderer();
        Require(Create(m_file.m_pNullRenderer, kNullRenderer) == S_OK);
        Require(qx::PeerOf(DumpInput()));
        m_trace.Point();
        if (m_file.m_pExtraFilter)
            InsertExtraFilter(m_file.m_pExtraFilter);
        m_file.SetFormat(m_file.m_pWaveDump->GetFormat());
        Require(m_file.GetSamplesPerSec() > 0);
        m_trace.Point();
        PrepareForDecoding();
        m_trace.Point();
        return true;
    }

    IGraphBuilder& Graph() const { return *m_file.m_pGraph; }

    // The calls that may let Wine's intelligent connect loose, each within the deadline.
    HRESULT RenderFile()
    {
        return CallWithin(Deadline(), [graph = m_file.m_pGraph, name = m_wideName] {
            return graph->RenderFile(name.c_str(), nullptr);
        });
    }

    HRESULT Render(IPin* output)
    {
        return CallWithin(Deadline(),
                          [graph = m_file.m_pGraph, pin = CComPtr<IPin>(output)] { return graph->Render(pin); });
    }

    HRESULT Connect(IPin* output, IPin* input)
    {
        return CallWithin(Deadline(), [graph = m_file.m_pGraph, from = CComPtr<IPin>(output),
                                       to = CComPtr<IPin>(input)] { return graph->Connect(from, to); });
    }

    DWORD Deadline() const
    {
        // A whole build within the setting.
        const DWORD spent = ::GetTickCount() - m_started;
        const DWORD allowed = static_cast<DWORD>(std::max(c_nBuildTimeout, 0));
        return spent < allowed ? allowed - spent : 0;
    }
    IPin* DumpInput() const { return GetInPin(m_dump, 0); }

    void CreateGraph()
    {
        HRESULT result = Create(m_file.m_pGraph, CLSID_FilterGraph);
        if (result == CO_E_NOTINITIALIZED)
        {
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            result = Create(m_file.m_pGraph, CLSID_FilterGraph);
        }
        Require(result == S_OK);
    }

    void CreateDump()
    {
        HRESULT result = S_OK;
        CComPtr<CWaveDump> dump = static_cast<CWaveDump*>(CWaveDump::CreateInstance(nullptr, &result));
        Require(SUCCEEDED(result) && SUCCEEDED(dump.QueryInterface(&m_dump)));
        dump->m_pUserValue = &m_file;
        dump->m_pSampleCallback = DumpSampleReceived;
        dump->m_pFlushCallback = DumpFlushed;
        m_file.m_pWaveDump = dump.Detach();
    }

    void AddDump()
    {
        Require(SUCCEEDED(Graph().AddFilter(m_dump, L"Wave Dump")));
        m_dumpAdded = true;
    }

    bool RenderThroughMp3Source()
    {
        CComPtr<IBaseFilter>& source = m_file.m_pMp3Source;
        if (IsMediaSwitchOn("DontUseTallowinMP3") || m_file.m_bDecoderOverride ||
            FAILED(Create(source, kMp3Source.classId)))
        {
            c_bUseZO3Rizura = false;
            return false;
        }
        const CComQIPtr<IFileSourceFilter> loader(source);
        if (!loader)
            return false;

        Graph().AddFilter(source, kMp3Source.name);
        if (SUCCEEDED(loader->Load(m_wideName.c_str(), nullptr)))
        {
            IPin* const output = GetOutPin(source, 0);
            if (!output)
                return false;
            AddDump();
            if (SUCCEEDED(Render(output)))
                return m_mp3SourceRendered = true;
            Graph().RemoveFilter(m_dump);
            m_dumpAdded = false;
        }
        Graph().RemoveFilter(source);
        m_mp3SourceFailed = true;
        return false;
    }

    bool RenderThroughGraph()
    {
        if (m_isMp3 && c_bForceMP3Scheme)
            AddMp3Scheme();
        if (m_file.m_bInsertFFDShow || m_file.m_bDecoderOverride)
            m_file.InsertFFDShowToGraph();
        if (!RenderThroughFileView() && !RenderAsMpegAudio())
            RenderFile();
        m_trace.Point();

        if (!AudioRenderer())
            return !m_file.m_bRequireAudioRenderer && (m_dumpAdded || !m_isMp3 || RenderThroughMp3Scheme());
        if (!m_file.m_bKeepVideo)
            m_file.RemoveAllVideoFilters();
        return true;
    }

    const std::optional<Mp3Extent>& Extent()
    {
        if (m_mp3Extent.valid())
            m_extent = m_mp3Extent.get();
        return m_extent;
    }

    // An MP3 file is read through a source of our own, so that a jump can hand the splitter the file from a frame
    // of our choice.
    bool RenderThroughFileView()
    {
        const std::optional<Mp3Extent>& extent = Extent();
        if (!extent || !extent->mostlyFrames)
            return false;
        // Straight into the dump, as in the MP3 scheme: no renderer is made only to be replaced.
        const bool dumpAdded = std::exchange(m_dumpAdded, true);
        if (!dumpAdded)
            AddDump();
        m_file.m_pFileView = ::RenderThroughFileView(Graph(), m_name, *extent, m_file.m_pMpegSplitter,
                                                     [this](IPin* output) { return Render(output); });
        if (!m_file.m_pFileView && !dumpAdded)
        {
            Graph().RemoveFilter(m_dump);
            m_dumpAdded = false;
        }
        return m_file.m_pFileView != nullptr;
    }

    // MPEG audio, told by the frames whatever the name, where the file view did not take it.
    bool RenderAsMpegAudio()
    {
        const std::optional<Mp3Extent>& extent = Extent();
        return extent && extent->mostlyFrames &&
               SUCCEEDED(
                   ::RenderAsMpegAudio(Graph(), m_wideName.c_str(), [this](IPin* output) { return Render(output); }));
    }

    bool RenderThroughMp3Scheme()
    {
        c_bForceMP3Scheme = true;
        AddMp3Scheme();
        const bool rendered = SUCCEEDED(RenderFile());
        m_wantsMp3Source = !rendered && !c_bUseZO3Rizura && !m_mp3SourceFailed;
        return !m_wantsMp3Source;
    }

    void AddMp3Scheme()
    {
        CMedia::AddFilterByClsid(kMp3Decoder.name, kMp3Decoder.classId, &m_file.m_pMp3Decoder, &Graph());
        if (!m_file.m_pMp3Decoder)
            return;
        CMedia::AddFilterByClsid(kMpegSplitter.name, kMpegSplitter.classId, &m_file.m_pMpegSplitter, &Graph());
        AddDump();
    }

    CComPtr<IBaseFilter> AudioRenderer() const
    {
        CComPtr<IBaseFilter> renderer;
        FindAudioRenderer(&Graph(), &renderer);
        return renderer;
    }

    void ReplaceAudioRenderer()
    {
        const CComPtr<IBaseFilter> renderer = AudioRenderer();
        if (!renderer)
            return;
        AddDump();
        const CComPtr<IPin> upstream = qx::PeerOf(GetInPin(renderer, 0));
        DisconnectPin(Graph(), upstream);
        if (FAILED(Connect(upstream, DumpInput())))
            c_bForceMP3Scheme = true;
        Graph().RemoveFilter(renderer);
    }

    void InsertExtraFilter(IBaseFilter* filter)
    {
        const CComPtr<IPin> upstream = qx::PeerOf(DumpInput());
        Require(SUCCEEDED(Graph().AddFilter(filter, L"Extra Filter")));
        DisconnectPin(Graph(), upstream);
        Require(ConnectDirect(upstream, GetInPin(filter, 0)));
        Require(ConnectDirect(GetOutPin(filter, 0), DumpInput()));
    }

    bool ConnectDirect(IPin* output, IPin* input)
    {
        return output && input && SUCCEEDED(Graph().ConnectDirect(output, input, nullptr));
    }

    void PrepareForDecoding()
    {
        const CComQIPtr<IMediaControl> control(&Graph());
        const CComQIPtr<IMediaSeeking> seeking(&Graph());
        const CComQIPtr<IMediaEvent> events(&Graph());
        const CComQIPtr<IMediaFilter> filter(&Graph());
        Require(control && seeking && events && filter);
        if (m_trace.IsOn())
            DumpGraphToFile(&Graph(), kGraphDumpFile);

        seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
        DWORD capabilities = 0;
        seeking->GetCapabilities(&capabilities);
        Require((capabilities & kNeededSeeking) == kNeededSeeking);
        // Without a clock the graph decodes as fast as the reader takes the sound.
        filter->SetSyncSource(nullptr);
        SeekTo(*seeking, 0);

        m_file.m_pMediaControl = control;
        m_file.m_pMediaSeeking = seeking;
        m_file.m_pMediaEvent = events;
        m_file.m_bWaveDumpConnected = true;
        m_file.GetLength();
        // The MP3 source filter decodes inside itself, so nothing in the graph shows that it carries MPEG audio.
        if (m_file.m_pFileView || m_mp3SourceRendered || CarriesMpegAudio(&Graph()))
            CountMp3Frames();
    }

    // DirectShow guesses the duration of an MP3 without a Xing frame from the rate of its first frames, and counts
    // the delay of the decoder in.
    void CountMp3Frames()
    {
        const std::optional<Mp3Extent>& extent = Extent();
        // Where the frames hold no sound the graph decodes bytes that only look like frames, often of a tag and at a
        // rate of their own, such as a UTF-16 tag's byte order mark. Frames that the walk finds only deep in the file
        // tell nothing of what the graph decodes.
        if (extent && extent->soundless)
        {
            m_file.m_nLength = 0;
            m_file.m_bLengthSettled = true;
            return;
        }
        if (!extent || extent->sampleRate != m_file.GetSamplesPerSec())
            return;
        m_file.m_nLength = extent->frames;
        LetMp3PlayToItsEnd(*m_file.m_pMediaSeeking, *extent);
        if (!m_file.m_pFileView)
            return;
        m_file.m_pMp3Frames = std::make_unique<const Mp3Extent>(*extent);
        // The decoder's sound before the encoder's start lies before frame 0.
        m_file.m_nSeekBase = -extent->delay;
        // Frames counted to the end of the file say where the sound ends.
        m_file.m_bLengthSettled = extent->wholeFile;
    }

    CMediaFile& m_file;
    const DWORD m_started = ::GetTickCount();
    const MediaTrace m_trace{kMediaFileTraceName};
    const CString m_name;
    const std::wstring m_wideName;
    const bool m_isMp3;
    std::future<std::optional<Mp3Extent>> m_mp3Extent;
    std::optional<Mp3Extent> m_extent;
    CComPtr<IBaseFilter> m_dump;
    bool m_dumpAdded = false;
    bool m_mp3SourceFailed = false;
    bool m_mp3SourceRendered = false;
    bool m_wantsMp3Source = false;
};

bool CMediaFile::RenderFileAndInsertSampleGrabber(const char* name)
{
    if (!PathExists(name))
        return false;
    if (Builder first(*this, name); first.Build())
        return true;
    else if (!first.WantsMp3Source())
        return false;

    c_bUseZO3Rizura = true;
    const bool built = Builder(*this, name).Build();
    c_bUseZO3Rizura = false;
    return built;
}
