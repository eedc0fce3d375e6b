// The repair of a compressed WAV file's sample count.
#include "Media.h"

#include <optional>

namespace
{

constexpr FOURCC kWaveForm = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormatChunk = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kDataChunk = mmioFOURCC('d', 'a', 't', 'a');
constexpr FOURCC kFactChunk = mmioFOURCC('f', 'a', 'c', 't');

void CloseMultimediaFile(HMMIO file)
{
    ::mmioClose(file, 0);
}

bool ReadExactly(HMMIO file, void* destination, LONG count)
{
    // An empty vector may have a null pointer, so reading nothing succeeds without a call.
    return count == 0 || ::mmioRead(file, static_cast<HPSTR>(destination), count) == count;
}

// Searches on from the file's position, and leaves that at the start of the chunk's data.
bool FindChunk(HMMIO file, const MMCKINFO& riff, FOURCC id, MMCKINFO& chunk)
{
    chunk = {id};
    return ::mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
}

std::optional<WAVEFORMATEX> ReadCompressedFormat(HMMIO file, const MMCKINFO& riff)
{
    MMCKINFO chunk;
    WAVEFORMATEX format{};
    if (!FindChunk(file, riff, kFormatChunk, chunk) || !ReadExactly(file, &format, sizeof(PCMWAVEFORMAT)) ||
        format.wFormatTag == WAVE_FORMAT_PCM)
        return std::nullopt;
    // A chunk of 16 bytes has no extra size; the two bytes after it belong to the next chunk.
    if (chunk.cksize > sizeof(PCMWAVEFORMAT))
    {
        if (!ReadExactly(file, &format.cbSize, sizeof format.cbSize))
            return std::nullopt;
        // The extra bytes are not kept. Reading them shows that the file really holds as many as
        // the format names.
        std::vector<BYTE> extra(format.cbSize);
        if (!ReadExactly(file, extra.data(), format.cbSize))
            return std::nullopt;
    }
    ::mmioAscend(file, &chunk, 0);
    return format;
}

void RepairSampleCount(HMMIO file)
{
    MMCKINFO riff{};
    if (::mmioDescend(file, &riff, nullptr, 0) != MMSYSERR_NOERROR || riff.ckid != FOURCC_RIFF ||
        riff.fccType != kWaveForm)
        return;
    // FindChunk only searches forward, so the format has to be read before the data chunk is
    // looked for.
    const std::optional<WAVEFORMATEX> format = ReadCompressedFormat(file, riff);
    MMCKINFO data;
    if (!format || format->nAvgBytesPerSec == 0 || !FindChunk(file, riff, kDataChunk, data))
        return;
    // 80,000 bytes of data at 8,000 bytes a second last 10 seconds, which at 22,050 Hz makes
    // 220,500 samples. The result is only as exact as the average byte rate.
    const double seconds = static_cast<double>(data.cksize) / format->nAvgBytesPerSec;
    // By way of 64 bits, a count too large for a DWORD keeps its low 32 bits.
    const auto samples = static_cast<DWORD>(static_cast<ULONGLONG>(seconds * format->nSamplesPerSec));

    ::mmioSeek(file, riff.dwDataOffset + sizeof(FOURCC), SEEK_SET);
    // The search begins again at the first chunk, because the fact chunk usually comes before the
    // data. Its first four bytes are overwritten in place, so no chunk moves or grows; a file
    // without one stays as it is.
    if (MMCKINFO fact; FindChunk(file, riff, kFactChunk, fact) && fact.cksize >= sizeof samples)
        ::mmioWrite(file, reinterpret_cast<const char*>(&samples), sizeof samples);
}

} // namespace

int CMedia::FixFACTChunk(const char* path)
{
    CString name(path);
    const qx::Unique<HMMIO, CloseMultimediaFile> file(
        ::mmioOpenA(name.GetBuffer(), nullptr, MMIO_READWRITE | MMIO_DENYWRITE));
    if (file)
        RepairSampleCount(file.Get());
    return 0;
}
