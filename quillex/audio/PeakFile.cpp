// The life of a peak cache and the layout of its image.
#include <quillex/audio/PeakFile.h>

#include <quillex/audio/Pcm.h>
#include <quillex/audio/SoundFile.h>

#include <algorithm>

namespace
{

constexpr UINT kGrowBytes = 4 * 1024 * 1024;
constexpr WORD kVersion = 1;
constexpr int kSilence8 = 128;

// The limit of 65535 frames a sector comes from the WORD fields: wSamplesPerPeak in the header and
// the positions in each record can hold no more.
bool CanDescribe(int bits, int channels, int samplesPerPeak)
{
    return (bits == 8 || bits == 16) && (channels == 1 || channels == 2) && samplesPerPeak >= 1 &&
           samplesPerPeak <= USHRT_MAX;
}

} // namespace

int CPeakFile::c_nPFSectorSize = 100;
int CPeakFile::c_nPFMaxInBufSize = 10'000'000;

CPeakFile::CPeakFile() : CMemFile(kGrowBytes) {}

CPeakFile::~CPeakFile()
{
    if (m_pOwnedSoundFile)
        m_pOwnedSoundFile->Close();
}

int CPeakFile::Create(CString soundName, CSoundFile* sound, int samplesPerPeak, bool showProgress)
{
    m_bShowProgress = showProgress;
    if (m_bReady)
        return kExists;
    if (!sound)
        return OpenWaveFile(soundName) ? kDone : kFailed;

    if (samplesPerPeak == kDefaultSectorSize)
        samplesPerPeak = c_nPFSectorSize;
    const WAVEFORMATEX format = sound->GetFormat();
    // Checked before the names, the sector length or the image change, so a refused sound leaves
    // these as they were.
    if (!CanDescribe(format.wBitsPerSample, format.nChannels, samplesPerPeak) ||
        !pcm::HasSamplesOf(format, format.wBitsPerSample))
        return kFailed;

    m_pSoundFile = sound;
    m_szSoundName = soundName;
    m_szPeakName = CreatePeakFilename(soundName);
    if (!NewFileNecessary())
        return kExists;

    m_nSamplesPerPeak = samplesPerPeak;
    m_bReady = AfxCallGuarded(false, [&] {
        // The order matters: MeasureSound gives the size that AllocateBuffers goes by,
        // FillHeaderFields the sample format behind the size calculations, and WriteHeader leaves
        // the position just behind the header, where WritePeaks puts the first record.
        SetLength(0);
        MeasureSound();
        FillHeaderFields();
        return WriteHeader() && AllocateBuffers() && WritePeaks(false, showProgress);
    });
    m_bBuildError = !m_bReady;
    return m_bReady ? kDone : kFailed;
}

int CPeakFile::Initialize(CString soundName)
{
    if (m_bReady)
        return kExists;
    m_szSoundName = soundName;
    m_szPeakName = CreatePeakFilename(soundName);
    MeasureSound();
    // What a failed build has left has a good header too.
    if (m_bBuildError || !ReadHeader())
        return kFailed;
    m_nSamplesPerPeak = m_header.wSamplesPerPeak;
    m_bReady = TRUE;
    return kDone;
}

CString CPeakFile::CreatePeakFilename(const CString& soundName)
{
    // The last dot counts: "take.2.wav" gives "take.2.fpr".
    return soundName.Left(soundName.ReverseFind('.') + 1) + "fpr";
}

int CPeakFile::NewFileNecessary()
{
    // A cache in memory has no earlier copy that could still be up to date.
    return TRUE;
}

int CPeakFile::OpenWaveFile(CString soundName)
{
    m_pOwnedSoundFile = std::make_unique<CSoundFile>();
    m_pSoundFile = m_pOwnedSoundFile.get();
    return m_pSoundFile->Open(soundName, modeRead);
}

void CPeakFile::MeasureSound()
{
    // A negative length counts as 0, and so does having no sound, as when Initialize is called on
    // an image alone.
    m_nSoundSize = m_pSoundFile ? std::max<__int64>(m_pSoundFile->GetLength(), 0) * m_pSoundFile->GetBlockAlign() : 0;
}

void CPeakFile::FillHeaderFields()
{
    const WAVEFORMATEX format = m_pSoundFile->GetFormat();
    m_header = {sizeof(Header), kVersion, static_cast<BYTE>(format.wBitsPerSample), static_cast<BYTE>(format.nChannels),
                static_cast<WORD>(m_nSamplesPerPeak)};
    m_bHeaderValid = TRUE;
}

int CPeakFile::WriteHeader()
{
    return AfxCallGuarded([&] {
        SeekToBegin();
        Write(&m_header, sizeof m_header);
    });
}

int CPeakFile::ReadHeader()
{
    // Read into a local copy, so that an image that is too short or of another version leaves
    // m_header as it was.
    Header header{};
    const bool read = AfxCallGuarded(false, [&] {
        SeekToBegin();
        return Read(&header, sizeof header) == sizeof header;
    });
    if (!read || header.wVersion != kVersion ||
        !CanDescribe(header.nBitsPerSample, header.nChannels, header.wSamplesPerPeak))
        return FALSE;
    m_header = header;
    m_bHeaderValid = TRUE;
    return TRUE;
}

int CPeakFile::SetPos(__int64 frame)
{
    if (m_nSamplesPerPeak < 1)
        return FALSE;
    // Any frame of a sector leads to its record. With 100 frames a sector and 16-bit stereo, frame
    // 250 lies in sector 2, whose record starts at byte 8 + 2 * 16 = 40.
    const __int64 sector = frame / m_nSamplesPerPeak;
    return sector >= 0 && AfxCallGuarded([&] { Seek(sizeof(Header) + sector * GetStructSize(), begin); });
}

void* CPeakFile::ReadSector()
{
    if (!m_bHeaderValid)
        return nullptr;
    const UINT size = GetStructSize();
    auto record = std::make_unique<BYTE[]>(size);
    // A record cut short by the end of the image counts as none, and the unique_ptr then frees the
    // block.
    return Read(record.get(), size) == size ? record.release() : nullptr;
}

int CPeakFile::FrameBytes() const
{
    return m_header.nBitsPerSample / 8 * m_header.nChannels;
}

int CPeakFile::GetStructSize() const
{
    // The structs are packed, so a channel takes 6 bytes for 8-bit sound and 8 bytes for 16-bit
    // sound.
    return (m_header.nBitsPerSample == 8 ? sizeof(PEAKSSTRUCT8) : sizeof(PEAKSSTRUCT16)) * m_header.nChannels;
}

int CPeakFile::GetNrOfSectorsInPF() const
{
    const ULONGLONG length = GetLength();
    return m_bHeaderValid && length > sizeof(Header) ? static_cast<int>((length - sizeof(Header)) / GetStructSize())
                                                     : 0;
}

short CPeakFile::Convert8To16(BYTE sample)
{
    // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    return static_cast<short>((sample - kSilence8) * 256);
}
