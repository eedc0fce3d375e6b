/*
 * Encodes 16-bit PCM into an MP3 file through functions looked up in lame_enc.dll. Write passes
 * frames to WriteMP3Buffer, which queues them in a cyclic buffer; EncodeChunk takes them out one
 * encoder chunk at a time and writes the result to the file. Open starts a stream before the
 * format need be known, so the first frames may replace it with one that fits. Close flushes the
 * queue, closes the file, and only then lets the encoder write its header there by path.
 */
#include <quillex/audio/MP3OutFile.h>

#include <quillex/audio/MP3SettingsDialog.h>
#include <quillex/audio/Pcm.h>
#include <quillex/foundation/Buffer.h>
#include <quillex/foundation/LibraryModule.h>
#include <quillex/foundation/Paths.h>

#include <mmreg.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{

constexpr ULONG kSuccess = 0;
constexpr char kEncoderName[] = "lame_enc.dll";
constexpr int kFramesPerPiece = 65'536;
constexpr int kLargestFrameBytes = 4;

constexpr DWORD kStructVersion = 1;
constexpr DWORD kDefaultBitRate = 192;
constexpr DWORD kLowestBitRate = 32;
constexpr DWORD kHighestBitRate = 320;
constexpr LONG kNoPreset = -1;
constexpr DWORD kMpeg1 = 1;
constexpr INT kDefaultVbrQuality = 5;

// The encoder resamples what lies above MPEG's rates. Below them it would outgrow the output size that it names.
constexpr DWORD kLowestSampleRate = 8'000;
constexpr DWORD kHighestSampleRate = 192'000;

bool CanEncode(const WAVEFORMATEX& format)
{
    return (format.wFormatTag == WAVE_FORMAT_PCM || format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) &&
           pcm::IsMonoOrStereo(format, 16) && format.nSamplesPerSec >= kLowestSampleRate &&
           format.nSamplesPerSec <= kHighestSampleRate;
}

// Joint stereo and dual channel count as two channels here: only mono against not mono matters,
// beside the sample rate.
bool Suits(const BE_CONFIG& config, const WAVEFORMATEX& format)
{
    const auto& lame = config.format.LHV1;
    return lame.dwSampleRate == format.nSamplesPerSec && (lame.nMode == BE_MP3_MODE_MONO) == (format.nChannels == 1);
}

BE_CONFIG ForStream(BE_CONFIG config, const WAVEFORMATEX* format)
{
    auto& lame = config.format.LHV1;
    // With a variable bit rate, dwBitrate is the lower bound, so the chosen constant rate would
    // keep quiet passages from getting smaller frames.
    if (lame.bEnableVBR)
    {
        lame.dwBitrate = kLowestBitRate;
        lame.dwMaxBitrate = kHighestBitRate;
    }
    if (format)
    {
        lame.dwSampleRate = format->nSamplesPerSec;
        if (format->nChannels == 1)
            lame.nMode = BE_MP3_MODE_MONO;
        else if (lame.nMode == BE_MP3_MODE_MONO)
            lame.nMode = BE_MP3_MODE_STEREO;
    }
    return config;
}

CString LibraryFolder()
{
    char path[MAX_PATH + 1] = "";
    ::GetModuleFileNameA(LibraryInstance(), path, MAX_PATH);
    return ExtractFolderPath(path, true);
}

} // namespace

struct CMP3OutFile::Encoder
{
    template <class Function>
    bool Find(Function& function, const char* name)
    {
        function = qx::FindFunction<Function>(library.Get(), name);
        return function != nullptr;
    }

    qx::UniqueModule library;
    ULONG (*initStream)(BE_CONFIG* config, DWORD* samplesPerChunk, DWORD* outputSize, void** stream);
    ULONG (*encodeChunk)(void* stream, DWORD count, short* samples, BYTE* output, DWORD* outputBytes);
    ULONG (*deinitStream)(void* stream, BYTE* output, DWORD* outputBytes);
    ULONG (*closeStream)(void* stream);
    void (*version)(void* version);
    ULONG (*writeVbrHeader)(const char* path);
    ULONG (*writeInfoTag)(void* stream, const char* path);
};

BE_CONFIG CMP3OutFile::c_EncodingParams{};

CMP3OutFile::CMP3OutFile()
{
    // InitBEConfig stores BE_CONFIG_LAME here, so zero is taken to mean that the static is still
    // unfilled.
    if (c_EncodingParams.dwConfig == 0)
        InitBEConfig(&c_EncodingParams);
    m_parameters = c_EncodingParams;
    InitLame();
}

CMP3OutFile::~CMP3OutFile()
{
    ReleaseStream(nullptr);
}

void CMP3OutFile::InitLame()
{
    auto lame = std::make_unique<Encoder>();
    lame->library.Reset(::LoadLibraryA(JoinPaths(GetModuleFolderPath(), kEncoderName)));
    // The package brings its encoder beside the library.
    if (!lame->library)
        lame->library.Reset(::LoadLibraryA(JoinPaths(LibraryFolder(), kEncoderName)));
    lame->Find(lame->writeInfoTag, "beWriteInfoTag");
    if (lame->Find(lame->initStream, "beInitStream") && lame->Find(lame->encodeChunk, "beEncodeChunk") &&
        lame->Find(lame->deinitStream, "beDeinitStream") && lame->Find(lame->closeStream, "beCloseStream") &&
        lame->Find(lame->version, "beVersion") && lame->Find(lame->writeVbrHeader, "beWriteVBRHeader"))
        m_pEncoder = std::move(lame);
}

void CMP3OutFile::InitBEConfig(BE_CONFIG* config)
{
    std::memset(config, 0, sizeof *config);
    config->dwConfig = BE_CONFIG_LAME;
    auto& lame = config->format.LHV1;
    lame.dwStructVersion = kStructVersion;
    lame.dwStructSize = sizeof *config;
    lame.dwSampleRate = pcm::kCompactDisc.nSamplesPerSec;
    lame.nMode = BE_MP3_MODE_STEREO;
    lame.dwBitrate = kDefaultBitRate;
    // Zero would itself name a LAME preset, so the memset is not enough here.
    lame.nPreset = kNoPreset;
    lame.dwMpegVersion = kMpeg1;
    lame.bOriginal = TRUE;
    lame.bWriteVBRHeader = TRUE;
    lame.nVBRQuality = kDefaultVbrQuality;
}

int CMP3OutFile::EditParameters(BE_CONFIG* parameters, CWnd* parent)
{
    Brenmoor_MP3SettingsDialog::CMP3SettingsDialog dialog(parent);
    dialog.m_config = *parameters;
    const int result = dialog.DoModal();
    if (result == IDOK)
        *parameters = dialog.m_config;
    return result;
}

bool CMP3OutFile::Open(const char* name, int mode)
{
    m_bOpen = false;
    ReleaseStream(nullptr);
    if (!m_pEncoder || !m_file.Open(name, mode) || !StartStream(nullptr))
        return false;
    m_bOpen = true;
    return CSoundFile::Open(name, mode);
}

// Without a format, the rate and the channels are those of the parameters.
bool CMP3OutFile::StartStream(const WAVEFORMATEX* format)
{
    DWORD outputSize = 0;
    const auto start = [&](const BE_CONFIG& parameters) {
        m_streamParameters = ForStream(parameters, format);
        m_nLastError = m_pEncoder->initStream(&m_streamParameters, &m_nSamplesPerChunk, &outputSize, &m_hStream);
        return m_nLastError == kSuccess;
    };
    BE_CONFIG defaults;
    InitBEConfig(&defaults);
    // Parameters that the encoder refuses give way to the defaults. Both attempts pass through
    // ForStream, so a given format's rate and channels hold either way.
    if (!start(m_parameters) && !start(defaults))
        return false;

    // Set before the buffers are allocated: if that throws, ReleaseStream still knows that there
    // is a stream to close.
    m_bStreamStarted = true;
    m_chunk.resize(m_nSamplesPerChunk);
    m_output.resize(outputSize);
    // Between writes at most one chunk of two-byte samples is held back, so a whole piece of
    // 65,536 stereo frames, 262,144 bytes, still fits behind it.
    m_pInput = std::make_unique<CCyclicBuffer>((kFramesPerPiece + m_nSamplesPerChunk) * kLargestFrameBytes);
    return true;
}

// The encoder keeps the stream closed last in a global, and frees it only when asked to write its header, so no other
// thread may close a stream in between. If that write fails it shows a message box. A stream without frames has no
// header and can be pointed at the null device; one with frames but no finished file has to stay unfreed.
void CMP3OutFile::ReleaseStream(const char* finishedFile)
{
    FreeBuffers();
    const bool hasFrames = std::exchange(m_bStreamHasFrames, false);
    if (!std::exchange(m_bStreamStarted, false))
        return;
    static std::mutex closing;
    const std::lock_guard lock(closing);
    m_pEncoder->closeStream(m_hStream);
    if (finishedFile || !hasFrames)
        m_pEncoder->writeVbrHeader(finishedFile ? finishedFile : "NUL");
}

void CMP3OutFile::FreeBuffers()
{
    // Assigning a new vector gives the memory back, which clear would not. With m_pInput null,
    // WriteMP3Buffer refuses data until StartStream has run again.
    m_chunk = std::vector<short>();
    m_output = std::vector<BYTE>();
    m_pInput.reset();
}

bool CMP3OutFile::CanWrite()
{
    return true;
}

// Counts whole pieces only. 150,000 frames go as 65,536, 65,536 and 18,928; if the last piece
// fails, the result is 131,072, even if part of that piece was encoded.
int CMP3OutFile::Write(void* buffer, int frames)
{
    int written = 0;
    for (auto* piece = static_cast<BYTE*>(buffer); written < frames;)
    {
        const int count = std::min(frames - written, kFramesPerPiece);
        if (!WriteMP3Buffer(piece, count, false))
            break;
        piece += count * GetBlockAlign();
        written += count;
    }
    return written;
}

// The format is usually set after Open, when the stream has started already.
bool CMP3OutFile::PrepareForFrames()
{
    if (!CanEncode(m_format))
        return false;
    // Open may have started the stream at 44,100 Hz stereo. If the format was then set to 48,000
    // Hz mono, the first frames arrive here and the stream is started anew to match.
    if (m_bFormatSet && !Suits(m_streamParameters, m_format))
    {
        // One stream has one rate and channel count, so a change after the first frames is
        // refused.
        if (m_bStreamHasFrames)
            return false;
        ReleaseStream(nullptr);
        if (!StartStream(&m_format))
            return false;
    }
    m_bStreamHasFrames = true;
    return true;
}

bool CMP3OutFile::WriteMP3Buffer(void* data, int frames, bool flush)
{
    return AfxCallGuarded(false, [&] {
        // The flush from FinishStream brings no frames. It skips the format check and does not
        // mark an empty stream as having frames.
        if (!m_pInput || (frames > 0 && !PrepareForFrames()))
            return false;

        auto* next = static_cast<BYTE*>(data);
        int remaining = std::max(frames, 0) * GetBlockAlign();
        do
        {
            // EncodeChunk moves the position to the front, so it has to go back to the end before
            // appending.
            m_pInput->SetCurPos(m_pInput->GetDataInBuffer());
            const int taken = m_pInput->Write(next, remaining);
            next += taken;
            remaining -= taken;

            // With chunks of 2,304 samples, 4,608 bytes are the limit: 10,000 queued bytes shrink
            // to 5,392 and then 784, which wait. Exactly 4,608 would wait too. Only a flush
            // empties the queue, and so only a flush can send a short chunk.
            const int heldBack = flush && remaining == 0 ? 0 : m_nSamplesPerChunk * sizeof(short);
            while (m_pInput->GetDataInBuffer() > heldBack)
                if (!EncodeChunk())
                    return false;
        } while (remaining > 0);
        return true;
    });
}

bool CMP3OutFile::EncodeChunk()
{
    m_pInput->SetCurPos(0);
    const int bytes = m_pInput->Read(m_chunk.data(), m_chunk.size() * sizeof(short));
    m_pInput->ReleaseFromFront(bytes);

    DWORD encoded = 0;
    m_nLastError = m_pEncoder->encodeChunk(m_hStream, bytes / sizeof(short), m_chunk.data(), m_output.data(), &encoded);
    if (m_nLastError != kSuccess)
        return false;
    m_file.Write(m_output.data(), encoded);
    return true;
}

bool CMP3OutFile::FinishStream()
{
    if (!WriteMP3Buffer(nullptr, 0, true))
        return false;
    DWORD encoded = 0;
    // Collects what the encoder itself still holds, so it has to follow the last chunk.
    m_nLastError = m_pEncoder->deinitStream(m_hStream, m_output.data(), &encoded);
    return m_nLastError == kSuccess && AfxCallGuarded([&] { m_file.Write(m_output.data(), encoded); });
}

bool CMP3OutFile::Close()
{
    // Clearing m_bOpen makes a second Close skip the encoder and give false.
    const bool finished = std::exchange(m_bOpen, false) && FinishStream();
    // CFile forgets its path when it closes, and the file has to be closed before the encoder
    // opens it to write the header.
    const CString path = m_file.GetFilePath();
    const bool closed = AfxCallGuarded([&] { m_file.Close(); });
    ReleaseStream(finished && closed ? path.GetString() : nullptr);
    return finished && closed;
}

CString CMP3OutFile::GetName()
{
    return m_file.GetFilePath();
}

CFile* CMP3OutFile::GetFile()
{
    return &m_file;
}
