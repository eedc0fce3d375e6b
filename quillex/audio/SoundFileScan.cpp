// The searches for where a sound begins and ends, and their trace log.
#include <quillex/audio/SoundFile.h>

#include <platform/dshow/CritSec.h>
#include <quillex/audio/Pcm.h>

#include <algorithm>
#include <optional>
#include <source_location>

namespace
{

// Finds the first and the last frame of a sound whose level reaches a given fraction of full
// scale, without loading the whole sound. Each search sets up a ScanBlock, which checks the format
// and holds one second of samples, then reads the file into it block by block and lets it look for
// a loud sample. The forward search reads on from frame 0, while the backward one seeks before
// each read. Both move the file's own read position and do not put it back. A Trace object in each
// search logs its progress, if logging is on.
constexpr DWORD kHighestSampleRate = 200'000;
constexpr int kEmptyReadsPassedOver = 3;
constexpr const char* kTraceSource = ".\\SoundFile";

// Logs the entry to a function, its progress and its exit.
class Trace
{
public:
    using Place = std::source_location;

    // A default argument is evaluated where the call stands, so the place logged is the caller's
    // line, not this one.
    explicit Trace(const char* function, Place place = Place::current()) : m_function(function), m_entry(place)
    {
        Append("%s%s(%d):%s\n", place, m_function);
    }
    ~Trace() { Append("%s%s(%d):%s exiting\n", m_entry, m_function); }

    void Progress(Place place = Place::current()) const { Append("%s%s(%d)\n", place, ""); }
    void Problem(const char* text, Place place = Place::current()) const { Append("%s%s(%d) - %s\n", place, text); }

private:
    // Each format must take thread, source, line and text, in that order.
    static void Append(const char* format, Place place, const char* text)
    {
        if (!CSoundFile::c_bEnableLog || !CSoundFile::c_pLogCritSec)
            return;
        // Held over both the seek and the write, so that lines from two threads do not land on
        // each other.
        const qx::ScopedLock lock(*CSoundFile::c_pLogCritSec);
        AfxCallGuarded([&] {
            CString thread, line;
            thread.Format("%08x:", ::GetCurrentThreadId());
            line.Format(format, thread, kTraceSource, place.line(), text);
            // modeNoTruncate keeps the earlier lines, which modeCreate alone would erase.
            CFile log(CSoundFile::c_szLogFileName,
                      CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::shareDenyNone);
            log.SeekToEnd();
            log.Write(line.GetString(), line.GetLength());
        });
    }

    const char* m_function;
    Place m_entry;
};

// Room for one second of a sound, and the search in it for samples that reach a level.
class ScanBlock
{
public:
    // The level is a fraction of full scale: 0.5 gives 16383. Each early return leaves m_samples
    // null, which is how a refusal shows.
    ScanBlock(const WAVEFORMATEX& format, double level, const Trace& trace)
        : m_channels(format.nChannels), m_threshold(static_cast<short>(static_cast<int>(level * SHRT_MAX)))
    {
        if (!pcm::IsMonoOrStereo(format, 16))
            return;
        trace.Progress();
        if (format.nSamplesPerSec < 1 || format.nSamplesPerSec > kHighestSampleRate)
            return;
        trace.Progress();
        m_samples = pcm::TryAllocate<short>(format.nSamplesPerSec * m_channels);
        if (!m_samples)
            trace.Problem("Memory allocation failed.");
    }

    // False for a format that cannot be scanned.
    explicit operator bool() const { return m_samples != nullptr; }
    short* Samples() const { return m_samples.get(); }

    // Gives a frame, not a sample: in stereo, sample 7 belongs to frame 3. A count of zero or less
    // finds nothing.
    std::optional<int> FirstSound(int frames) const
    {
        for (int index = 0; index < frames * m_channels; ++index)
            if (IsSound(index))
                return index / m_channels;
        return std::nullopt;
    }

    std::optional<int> LastSound(int frames) const
    {
        for (int index = frames * m_channels - 1; index >= 0; --index)
            if (IsSound(index))
                return index / m_channels;
        return std::nullopt;
    }

private:
    // The sample is widened to int first, so -32768 becomes 32768 without overflow.
    bool IsSound(int index) const { return std::abs(m_samples[index]) >= m_threshold; }

    int m_channels;
    int m_threshold;
    std::unique_ptr<short[]> m_samples;
};

} // namespace

// Gives 0 for a format that cannot be scanned and for a sound that never reaches the level, as
// well as for a hit in frame 0.
int CSoundFile::ScanForFirstSound(double level)
{
    const Trace trace("CSoundFile::ScanForFirstSound");
    const ScanBlock block(m_format, level, trace);
    if (!block)
        return 0;

    trace.Progress();
    Seek(0, CFile::begin);
    trace.Progress();
    const qx::ScopeExit afterLoop([&] { trace.Progress(); });

    const int second = GetSamplesPerSec();
    // At 44,100 a second, a hit in frame 100 of the third block gives 88,200 + 100 = 88,300. A
    // short or failed read ends the search.
    for (__int64 position = 0;; position += second)
    {
        const int read = Read(block.Samples(), second);
        if (const auto index = block.FirstSound(read))
            return static_cast<int>(position + *index);
        if (read < second)
            return 0;
    }
}

// Steps back from the end: 100,000 frames at 44,100 a second are read from 55,900, from 11,800,
// and last from 0 with only 11,800 frames.
int CSoundFile::ScanForLastSound(double level)
{
    const Trace trace("CSoundFile::ScanForLastSound");
    const ScanBlock block(m_format, level, trace);
    if (!block)
        return 0;
    const qx::ScopeExit afterLoop([&] { trace.Progress(); });

    int remaining = std::max(static_cast<int>(GetLength()), 0);
    // Counted over the whole search, not in a row: the fourth empty read gives kUnreadable, as
    // does an empty one at frame 0.
    int emptyReads = 0;
    do
    {
        const int wanted = std::min(GetSamplesPerSec(), remaining);
        remaining -= wanted;
        trace.Progress();
        const __int64 reached = Seek(remaining, CFile::begin);
        trace.Progress();

        const int read = Read(block.Samples(), wanted);
        // Counts from where the seek really landed, which need not be the place asked for.
        if (const auto index = block.LastSound(read))
            return static_cast<int>(reached + *index);
        if (read > 0 && reached != remaining)
            return 0;
        // A decoder may report a length somewhat beyond its last frame.
        if (read <= 0 && (++emptyReads > kEmptyReadsPassedOver || remaining == 0))
            return kUnreadable;
    } while (remaining > 0);
    return 0;
}
