/*
 * Supplies what kinds of sound have in common: the format, the name, conversions between time and
 * frames, and the envelope for drawing. The virtual reading, writing and seeking functions do
 * nothing here and report zero or false, so the shared code works only as far as a derived class
 * overrides them. GetData takes an envelope either from the peak cache, which OpenPeakFile
 * prepares, or by reading the sound through Seek and Read. WriteDoubles likewise ends in the
 * virtual Write.
 */
#include <quillex/audio/SoundFile.h>

#include <quillex/audio/Pcm.h>
#include <quillex/audio/PeakFile.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

namespace
{

// Keeps a time that is a whole number of frames from falling one frame short.
constexpr double kRoundingAllowance = 0.00001;
// A column must span more records than this for the peak cache to be accurate enough.
constexpr int kFewestRecordsPerColumn = 2;

// Walks the interleaved samples once for each channel. With no frames the starting values remain,
// so the highest is then below the lowest.
template <class Sample>
void FindExtremes(const void* samples, int frames, int channels, void* maxima, void* minima)
{
    for (int channel = 0; channel < channels; ++channel)
    {
        Sample highest = std::numeric_limits<Sample>::min();
        Sample lowest = std::numeric_limits<Sample>::max();
        const Sample* sample = static_cast<const Sample*>(samples) + channel;
        for (int frame = 0; frame < frames; ++frame, sample += channels)
        {
            highest = std::max(highest, *sample);
            lowest = std::min(lowest, *sample);
        }
        static_cast<Sample*>(maxima)[channel] = highest;
        static_cast<Sample*>(minima)[channel] = lowest;
    }
}

int ReadEnvelope(CSoundFile& sound, __int64 start, BYTE* minima, BYTE* maxima, int columns, int density)
{
    const WAVEFORMATEX format = sound.GetFormat();
    // In other formats GetMaxMinSample would leave the columns unwritten, so none may be counted.
    if (density < 1 || !(pcm::HasSamplesOf(format, 8) || pcm::HasSamplesOf(format, 16)))
        return 0;
    const auto block = pcm::TryAllocate(LONGLONG{density} * format.nBlockAlign);
    if (!block)
        return 0;

    sound.Seek(start, CFile::begin);
    int column = 0;
    // Only full columns count: 1,000 frames at a density of 300 give three columns, and the last
    // 100 frames give none.
    for (; column < columns && sound.Read(block.get(), density) == density; ++column)
    {
        const int offset = column * format.nBlockAlign;
        sound.GetMaxMinSample(block.get(), density, maxima + offset, minima + offset);
    }
    return column;
}

short ToSample(double value)
{
    // The clamp would let a NaN through, and converting one to short is undefined. Other values
    // are limited first and then lose their fraction: 40,000.0 becomes 32,767 and -1.7 becomes -1.
    return std::isnan(value) ? 0 : static_cast<short>(std::clamp<double>(value, SHRT_MIN, SHRT_MAX));
}

template <class Real>
int WriteStereo(CSoundFile& sound, const Real* left, const Real* right, int frames)
{
    if (sound.GetBlockAlign() != pcm::kCompactDisc.nBlockAlign)
        return 0;
    const auto samples = pcm::TryAllocate<short>(LONGLONG{frames} * 2);
    if (!samples)
        return 0;
    for (int frame = 0; frame < frames; ++frame)
    {
        samples[2 * frame] = ToSample(left[frame]);
        samples[2 * frame + 1] = ToSample(right[frame]);
    }
    return sound.Write(samples.get(), frames);
}

} // namespace

bool CSoundFile::c_bEnableLog = false;
bool CSoundFile::c_bCreatePeakFiles = false;
CCritSec* CSoundFile::c_pLogCritSec = nullptr;
CString CSoundFile::c_szLogFileName;

CSoundFile::CSoundFile() : m_format(pcm::kCompactDisc), m_bCreatePeakFiles(c_bCreatePeakFiles) {}

// Defined here because the unique_ptr needs the complete CPeakFile to delete it, and the header
// only declares that class.
CSoundFile::~CSoundFile() = default;

bool CSoundFile::Open(const char* name, int)
{
    // Must precede OpenPeakFile, which looks up the cache by this name. A cache that cannot be
    // built does not make Open fail.
    m_szName = name;
    // A cache that the host asked for by hand describes the sound that was open before.
    m_bPeakFileUsable = false;
    if (m_bCreatePeakFiles)
        OpenPeakFile();
    return true;
}

bool CSoundFile::Close()
{
    return true;
}

bool CSoundFile::CanRead()
{
    return false;
}

int CSoundFile::Read(void*, int)
{
    return 0;
}

bool CSoundFile::CanWrite()
{
    return false;
}

int CSoundFile::Write(void*, int)
{
    return 0;
}

bool CSoundFile::CanSeek()
{
    return false;
}

__int64 CSoundFile::Seek(__int64, int)
{
    return 0;
}

__int64 CSoundFile::GetPosition()
{
    return 0;
}

__int64 CSoundFile::GetLength()
{
    return 0;
}

CString CSoundFile::GetName()
{
    return m_szName;
}

void CSoundFile::SetFormat(const WAVEFORMATEX& format)
{
    // The caller's may be a PCMWAVEFORMAT, which ends before cbSize.
    std::memmove(&m_format, &format, sizeof(PCMWAVEFORMAT));
    m_format.cbSize = sizeof(WAVEFORMATEX);
    m_bFormatSet = true;
}

CFile* CSoundFile::GetFile()
{
    return nullptr;
}

__int64 CSoundFile::TimeToSample(double seconds) const
{
    // The cast drops the fraction: at 44,100 frames per second, 0.00002 seconds are 0.88 frames
    // and give frame 0.
    return static_cast<__int64>(m_format.nSamplesPerSec * seconds + kRoundingAllowance);
}

double CSoundFile::SampleToTime(__int64 frame) const
{
    return static_cast<double>(frame) / m_format.nSamplesPerSec;
}

void CSoundFile::GetMaxMinSample(void* samples, int frames, void* maxima, void* minima)
{
    if (pcm::HasSamplesOf(m_format, 16))
        FindExtremes<short>(samples, frames, GetChannels(), maxima, minima);
    else if (pcm::HasSamplesOf(m_format, 8))
        FindExtremes<BYTE>(samples, frames, GetChannels(), maxima, minima);
}

int CSoundFile::GetData(__int64 start, void* minima, void* maxima, int columns, int density)
{
    if (density == 1)
    {
        Seek(start, CFile::begin);
        return Read(minima, columns);
    }
    // With sectors of 256 frames, the cache would serve columns of 513 frames or more, and
    // narrower ones would be read from the sound. A kFailed from the cache goes to the caller as
    // it is.
    if (m_pPeakFile && m_bPeakFileUsable && density > kFewestRecordsPerColumn * m_pPeakFile->GetSectorSize())
        return m_pPeakFile->GetData(start, columns, density, minima, maxima, m_szName);
    return ReadEnvelope(*this, start, static_cast<BYTE*>(minima), static_cast<BYTE*>(maxima), columns, density);
}

void CSoundFile::OpenPeakFile()
{
    // Create is handed this sound and may move its position, so the position is put back at the
    // end.
    const __int64 position = GetPosition();
    m_bPeakFileUsable = false;
    m_pPeakFile = std::make_unique<CPeakFile>();
    int result = m_pPeakFile->Create(m_szName, this, CPeakFile::kDefaultSectorSize, false);
    // An existing cache is no failure. Whether it can be used depends on Initialize alone.
    if (result == CPeakFile::kExists)
        result = m_pPeakFile->Initialize(m_szName);
    m_bPeakFileUsable = result != CPeakFile::kFailed;
    Seek(position, CFile::begin);
}

int CSoundFile::WriteDoubles(double* left, double* right, int frames)
{
    return WriteStereo(*this, left, right, frames);
}

int CSoundFile::WriteDoubles(float* left, float* right, int frames)
{
    return WriteStereo(*this, left, right, frames);
}
