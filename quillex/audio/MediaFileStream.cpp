// The way of the decoded frames from the graph's thread through the ring buffer to the reader.
#include "MediaFile.h"

#include "FileView.h"
#include "GraphTools.h"
#include "Mp3Frames.h"
#include "WaveDump.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kSmallestBuffer = 65536;
constexpr int kStepsPerBuffer = 4;
constexpr DWORD kReadPause = 10;
constexpr int kMostReadPauses = 100;
// A decoder needs a run-up before its output is right.
constexpr double kSeekLeadSeconds = 0.25;
// An MP3 frame may take its data from the bit reservoir of the frames before it, and its sound overlaps theirs.
constexpr int kLeadFrames = 4;

// A step is released once this much lies behind the reader, so that a short seek back stays in the buffer.
constexpr __int64 ReleaseThreshold(__int64 step)
{
    return step * 3 / 2;
}

// Rounded up, so that sources which truncate a time and sources which round it start at the same frame.
REFERENCE_TIME StartTimeOf(__int64 frame, int rate)
{
    return (frame * UNITS + rate - 1) / rate;
}

std::optional<REFERENCE_TIME> StartTime(IMediaSample* sample)
{
    // Wine's MP3 decoder passes times through an unsigned count of nanoseconds, in which negative ones wrap.
    constexpr auto kWrap = static_cast<REFERENCE_TIME>(ULLONG_MAX / 100);
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    if (!sample || FAILED(sample->GetTime(&start, &stop)))
        return std::nullopt;
    return start > kWrap / 2 ? start - kWrap : start;
}

// An MP3 splitter starts before the place of a seek, and gives those samples negative times.
double SecondsEarly(IMediaSample* sample)
{
    return std::max(-ToSeconds(StartTime(sample).value_or(0)), 0.0);
}

// Filters differ in the unit of their media times; only frames are of use here.
std::optional<__int64> FirstFrameOf(IMediaSample* sample, int frames)
{
    LONGLONG start = 0;
    LONGLONG stop = 0;
    if (sample && SUCCEEDED(sample->GetMediaTime(&start, &stop)) && stop - start == frames)
        return start;
    return std::nullopt;
}

} // namespace

void CMediaFile::DumpSampleReceived(void* data, int bytes, IMediaSample* sample, void* user)
{
    CMediaFile& file = *static_cast<CMediaFile*>(user);
    const int frames = bytes / file.GetBlockAlign();
    const __int64 early = file.TimeToSample(SecondsEarly(sample));
    __int64 counted = 0;
    {
        const CAutoLock lock(&file.m_seekLock);
        if (file.m_queuedSeek && !file.m_bRepositioning)
        {
            file.m_nSeekBase = *std::exchange(file.m_queuedSeek, std::nullopt);
            file.m_nFramesSinceBase = 0;
            file.m_bStamped = file.m_bQueuedStamped;
        }
        if (early > 0 && file.m_nSeekBase > 0)
            file.m_nFramesSinceBase = -early;
        counted = file.m_nSeekBase + file.m_nFramesSinceBase;
        file.m_nFramesSinceBase += frames;
        // After a jump the decoder may make no sound of the first frames, which lack the data that earlier frames
        // hold for them; their times still count from the start of the view.
        if (const std::optional<REFERENCE_TIME> start = StartTime(sample); file.m_bStamped && start)
            counted = file.m_nSeekBase + std::llround(ToSeconds(*start) * file.GetSamplesPerSec());
    }
    file.SampleReceived(data, bytes, sample, file.SampleToTime(FirstFrameOf(sample, frames).value_or(counted)));
}

void CMediaFile::DumpFlushed(void* user)
{
    static_cast<CMediaFile*>(user)->m_bRepositioning = false;
}

void CMediaFile::SampleReceived(void* data, int bytes, IMediaSample*, double seconds)
{
    const __int64 first = TimeToSample(seconds);
    const int frames = bytes / GetBlockAlign();
    int stored = 0;
    for (DWORD pause = 1;; ++pause)
    {
        {
            const qx::ScopedLock lock(m_bufferLock);
            if (m_bClosing || m_bRepositioning)
                return;
            if (stored == 0 && first < m_nKeptFrom)
                stored = static_cast<int>(std::min<__int64>(m_nKeptFrom - first, frames));
            // Piece by piece, because a sample may be larger than the room that the reader ever makes.
            stored +=
                StoreWhatFits(static_cast<BYTE*>(data) + stored * GetBlockAlign(), first + stored, frames - stored);
        }
        if (stored >= frames)
            return;
        m_bufferChanged.Lock(pause);
    }
}

int CMediaFile::StoreWhatFits(BYTE* data, __int64 first, int frames)
{
    if (first < m_nBufferStart || first > BufferEnd())
        RestartBufferAt(first);
    m_nDeliveredEnd = std::max(m_nDeliveredEnd, first + frames);
    m_bEndIsTheLength = m_bEndIsTheLength || frames > 0;
    if (first + frames <= BufferEnd())
        return frames;

    const int offset = static_cast<int>(first - m_nBufferStart);
    const int fitting = std::min(frames, m_pBuffer->GetBufSize() / GetBlockAlign() - offset);
    m_pBuffer->SetCurPos(offset * GetBlockAlign());
    m_pBuffer->Write(data, fitting * GetBlockAlign());
    return fitting;
}

void CMediaFile::RestartBufferAt(__int64 frame)
{
    m_pBuffer->Clear();
    m_nBufferStart = frame;
}

__int64 CMediaFile::BufferEnd() const
{
    return m_nBufferStart + m_pBuffer->GetDataInBuffer() / GetBlockAlign();
}

int CMediaFile::ReleaseStepFrames() const
{
    const int capacity = m_pBuffer->GetBufSize() / GetBlockAlign();
    const int wanted = m_nReleaseStep / GetBlockAlign();
    return wanted > 0 && ReleaseThreshold(wanted) < capacity ? wanted : capacity / kStepsPerBuffer;
}

int CMediaFile::TakeBuffered(BYTE* output, int frames)
{
    const qx::ScopedLock lock(m_bufferLock);
    const __int64 position = m_nReadPosition;
    if (position < m_nBufferStart)
        return 0;

    // The lead of a seek counts as read, or it could fill a small buffer before the target arrives.
    const int behind = static_cast<int>(std::min(position, BufferEnd()) - m_nBufferStart);
    m_pBuffer->SetCurPos(behind * GetBlockAlign());
    const int taken = m_pBuffer->Read(output, frames * GetBlockAlign()) / GetBlockAlign();
    m_nReadPosition = position + taken;
    if (!m_bLengthSettled)
        m_nLength = std::max<__int64>(m_nLength, m_nReadPosition);

    if (const int step = ReleaseStepFrames(); behind + taken > ReleaseThreshold(step))
    {
        m_pBuffer->ReleaseFromFront(step * GetBlockAlign());
        m_nBufferStart += step;
        m_bufferChanged.SetEvent();
    }
    return taken;
}

void CMediaFile::StartGraph()
{
    m_bStarted = SUCCEEDED(m_pMediaControl->Run());
    m_bEndOfStream = false;
}

void CMediaFile::DrainEvents()
{
    LONG code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    while (!m_bEndOfStream && m_pMediaEvent->GetEvent(&code, &param1, &param2, 0) == S_OK)
    {
        // The event may date from before a seek.
        m_bEndOfStream = code == EC_COMPLETE && m_pWaveDump->IsAtEndOfStream();
        m_pMediaEvent->FreeEventParams(code, param1, param2);
    }
}

void CMediaFile::SettleLength()
{
    const qx::ScopedLock lock(m_bufferLock);
    // A splitter that gives up at once after a jump knows nothing of where the sound ends.
    if (!m_bEndIsTheLength)
        return;
    // Where the frames were counted to the end of the file, the decoder's sound of the encoder's padding is no part.
    m_nLength =
        m_pMp3Frames && m_pMp3Frames->wholeFile ? std::min(m_nDeliveredEnd, m_pMp3Frames->frames) : m_nDeliveredEnd;
    m_nReadPosition = std::min<__int64>(m_nReadPosition, m_nLength);
    m_bLengthSettled = true;
}

int CMediaFile::Read(void* buffer, int frames)
{
    if (m_bLengthSettled)
        frames = static_cast<int>(std::min<__int64>(frames, m_nLength - m_nReadPosition));
    if (!m_bWaveDumpConnected || frames <= 0)
        return 0;
    auto* const output = static_cast<BYTE*>(buffer);
    std::memset(output, 0, frames * GetBlockAlign());

    int done = 0;
    for (int pauses = 0; pauses < kMostReadPauses;)
    {
        // Noted first, so that one more pass takes what arrived just before the end.
        const bool ended = m_bEndOfStream;
        done += TakeBuffered(output + done * GetBlockAlign(), frames - done);
        if (ended)
            SettleLength();
        if (done == frames || ended)
            break;
        if (!m_bStarted)
            StartGraph();
        DrainEvents();
        if (!m_bEndOfStream)
        {
            ::Sleep(kReadPause);
            ++pauses;
        }
    }
    return done;
}

__int64 CMediaFile::Seek(__int64 frames, int origin)
{
    if (!m_bWaveDumpConnected)
        return m_nReadPosition;
    const __int64 length = std::max<__int64>(m_nLength, 0);
    frames = std::clamp(frames, -length, length);
    if (origin == CFile::current)
        frames += m_nReadPosition;
    else if (origin == CFile::end)
        frames = length - frames;
    const __int64 target = std::clamp<__int64>(frames, 0, length);

    {
        const qx::ScopedLock lock(m_bufferLock);
        m_nReadPosition = target;
        if (m_nBufferStart <= target && target < BufferEnd())
            return target;
    }
    Reposition(target);
    return target;
}

void CMediaFile::Reposition(__int64 frame)
{
    // A quarter of a second before the place is kept too, so that a short step back stays in the buffer.
    const __int64 kept = std::max<__int64>(frame - TimeToSample(kSeekLeadSeconds), 0);
    const auto [viewStart, mp3Start] =
        m_pMp3Frames ? FileViewStart(*m_pMp3Frames, kept, kLeadFrames) : std::pair<__int64, __int64>();
    const __int64 start = m_pMp3Frames ? mp3Start : kept;
    // The decoder makes wrong sound of the first frames of the view, which lack the data that the frames before them
    // hold for them; unless the view begins with the file.
    const __int64 keptFrom = m_pMp3Frames && viewStart > m_pMp3Frames->frameStarts.front() ? kept : LLONG_MIN;
    std::optional<__int64> superseded;
    bool supersededStamped = false;
    {
        const CAutoLock lock(&m_seekLock);
        m_bRepositioning = true;
        superseded = std::exchange(m_queuedSeek, start);
        supersededStamped = std::exchange(m_bQueuedStamped, m_pMp3Frames != nullptr);
    }
    {
        const qx::ScopedLock lock(m_bufferLock);
        RestartBufferAt(0);
        m_nDeliveredEnd = start;
        m_nKeptFrom = keptFrom;
        m_bEndIsTheLength = false;
    }
    // The flush waits for the graph's thread, which must not wait for room in its turn.
    m_bufferChanged.SetEvent();

    // The splitter takes the start of the view for the start of the file.
    if (m_pMp3Frames)
        m_pFileView->MoveTo(viewStart);
    const HRESULT result = SeekTo(*m_pMediaSeeking, m_pMp3Frames ? 0 : StartTimeOf(start, GetSamplesPerSec()));
    {
        const CAutoLock lock(&m_seekLock);
        // No flush has come when the graph is stopped, or has refused and goes on where it was.
        if (m_bRepositioning.exchange(false) && FAILED(result))
        {
            m_queuedSeek = superseded;
            m_bQueuedStamped = supersededStamped;
        }
    }
    StartGraph();
}

__int64 CMediaFile::GetPosition()
{
    return m_nReadPosition;
}

void CMediaFile::ResizeBuffers(int bufferSize, int releaseStep)
{
    auto buffer =
        std::make_unique<CCyclicBuffer>(std::max(bufferSize > 0 ? bufferSize : c_nDefaultBufferSize, kSmallestBuffer));
    {
        const qx::ScopedLock lock(m_bufferLock);
        m_pBuffer = std::move(buffer);
        m_nReleaseStep = releaseStep != 0 ? releaseStep : c_nDefaultBufferSize / kStepsPerBuffer;
        m_nBufferStart = 0;
    }
    if (m_bStarted)
        Reposition(m_nReadPosition);
}

void CMediaFile::ResetStream()
{
    RestartBufferAt(0);
    m_nDeliveredEnd = 0;
    m_nKeptFrom = LLONG_MIN;
    // From the start, a stream that ends at once holds no sound.
    m_bEndIsTheLength = true;
    m_bLengthSettled = false;
    m_queuedSeek.reset();
    m_nSeekBase = m_nFramesSinceBase = 0;
    m_bStamped = m_bQueuedStamped = false;
    m_bStarted = m_bEndOfStream = false;
}
