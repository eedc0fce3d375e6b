// Which formats the wave dump takes, and how its samples come in.
#include "WaveDump.h"

#include <platform/dshow/PosPassThru.h>

#include <mmreg.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{

constexpr int kWideBits = 32;
constexpr int kWideToNarrow = 65536;
constexpr int kMostExtensibleChannels = 2;

bool IsPlainAudio(const AM_MEDIA_TYPE& type)
{
    const bool knownSubtype =
        type.subtype == GUID_NULL || type.subtype == MEDIASUBTYPE_PCM || type.subtype == MEDIASUBTYPE_WAVE;
    // Whether the samples are said to be of a fixed size does not matter: Wine's MP3 decoder at times says not.
    return type.majortype == MEDIATYPE_Audio && knownSubtype && !type.bTemporalCompression;
}

// The size is tested first, because a shorter block ends before SubFormat. The caller has ruled
// out a null block.
bool IsExtensiblePcm(const AM_MEDIA_TYPE& type)
{
    const auto* format = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(type.pbFormat);
    // KSDATAFORMAT_SUBTYPE_PCM is the same identifier.
    return type.cbFormat >= sizeof *format && format->Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
           format->SubFormat == MEDIASUBTYPE_PCM && format->Format.nChannels <= kMostExtensibleChannels;
}

// The type's format as plain PCM. What its block is too short for stays as in `format`.
std::optional<WAVEFORMATEX> PcmFormatOf(const AM_MEDIA_TYPE& type, WAVEFORMATEX format)
{
    if (!IsPlainAudio(type) || !type.pbFormat || type.cbFormat < sizeof(PCMWAVEFORMAT))
        return std::nullopt;
    // A PCMWAVEFORMAT block of 16 bytes lacks cbSize, which then stays as passed in. Of a longer
    // block the part beyond WAVEFORMATEX is left out.
    std::memcpy(&format, type.pbFormat, std::min<size_t>(type.cbFormat, sizeof format));
    if (IsExtensiblePcm(type))
        format.wFormatTag = WAVE_FORMAT_PCM;

    const int bits = format.wBitsPerSample;
    // The block size must agree with the other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4.
    // This also keeps it above zero, and later code divides by it.
    if (format.wFormatTag != WAVE_FORMAT_PCM || (bits != 8 && bits != 16 && bits != kWideBits) ||
        format.nChannels < 1 || format.nBlockAlign != format.nChannels * bits / CHAR_BIT)
        return std::nullopt;
    return format;
}

// For 32-bit stereo at 44100 Hz the block goes from 8 bytes to 4 and the byte rate from 352800 to
// 176400. The sample rate stays.
WAVEFORMATEX AtHalfWidth(WAVEFORMATEX format)
{
    format.wBitsPerSample /= 2;
    format.nBlockAlign /= 2;
    format.nAvgBytesPerSec /= 2;
    return format;
}

} // namespace

CWaveDumpInputPin::CWaveDumpInputPin(CWaveDump* dump, IUnknown*, CBaseFilter* filter, CCritSec* lock,
                                     CCritSec* receiveLock, HRESULT*)
    : CRenderedInputPin(filter, lock, L"Input"), m_pDump(dump), m_pReceiveLock(receiveLock)
{}

CWaveDumpInputPin::~CWaveDumpInputPin() = default;

HRESULT CWaveDumpInputPin::CheckMediaType(const CMediaType* type)
{
    const auto format = type ? PcmFormatOf(*type, m_pDump->m_format) : std::nullopt;
    if (!format)
        return S_FALSE;
    // A connected pin merely answers the question. Changing the format here would pull it away
    // from under the samples that are coming in.
    if (!IsConnected())
    {
        // The flag and the format belong together: m_format describes the data after conversion,
        // not what the upstream filter delivers.
        m_pDump->m_bConvertTo16Bits = format->wBitsPerSample == kWideBits;
        m_pDump->m_format = m_pDump->m_bConvertTo16Bits ? AtHalfWidth(*format) : *format;
    }
    return S_OK;
}

HRESULT CWaveDumpInputPin::CompleteConnect(IPin*)
{
    // A file that was opened before the connection has been waiting for this format.
    m_pDump->GiveWriterTheFormat();
    return S_OK;
}

HRESULT CWaveDumpInputPin::BreakConnect()
{
    // The seeking helper exists only if somebody has asked for a seeking interface.
    if (m_pDump->m_pPosition)
        m_pDump->m_pPosition->ForceRefresh();
    return CRenderedInputPin::BreakConnect();
}

int CWaveDumpInputPin::ConvertTo16Bits(const BYTE* data, int bytes)
{
    const WAVEFORMATEX& format = m_pDump->m_format;
    // nBlockAlign is already the halved one, so a frame coming in has twice that size. With
    // stereo, 1000 bytes give 1000 / 2 / 4 = 125 frames, 250 shorts and a result of 500 bytes.
    const int frames = bytes / 2 / format.nBlockAlign;
    m_converted.resize(frames * format.nChannels);
    const auto* wide = reinterpret_cast<const int*>(data);
    // The division takes the ends of the 32-bit range to -32768 and 32767, so nothing needs
    // clipping. It rounds towards zero.
    std::transform(wide, wide + m_converted.size(), m_converted.begin(),
                   [](int sample) { return sample / kWideToNarrow; });
    return frames * format.nBlockAlign;
}

STDMETHODIMP CWaveDumpInputPin::Receive(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    // Held until the callback and the write are done, so the file cannot be closed or replaced
    // halfway through a sample.
    const CAutoLock lock(m_pReceiveLock);
    // Samples that arrive during a flush are dropped without an error, which would look like a
    // failure to the upstream filter.
    if (IsFlushing())
        return S_OK;

    BYTE* data = nullptr;
    if (const HRESULT result = sample->GetPointer(&data); FAILED(result))
        return result;
    int bytes = sample->GetActualDataLength();
    if (bytes <= 0)
        return S_OK;

    return AfxCallGuarded(E_FAIL, [&] {
        if (m_pDump->m_bConvertTo16Bits)
        {
            // The converted data lives in m_converted and lasts until the next conversion; a
            // callback that needs it longer must copy it.
            bytes = ConvertTo16Bits(data, bytes);
            data = reinterpret_cast<BYTE*>(m_converted.data());
        }
        // The callback comes before the file, so changes that it makes to the data in place are
        // written too, and it can still switch m_bWriteFile for this sample.
        m_pDump->SampleReceived(data, bytes, sample);
        if (m_pDump->m_bWriteFile)
            m_pDump->WriteData(data, bytes);
        return S_OK;
    });
}

STDMETHODIMP CWaveDumpInputPin::ReceiveCanBlock()
{
    return S_FALSE;
}

STDMETHODIMP CWaveDumpInputPin::EndOfStream()
{
    // Waits for a sample in progress, so the end is not announced ahead of it.
    const CAutoLock lock(m_pReceiveLock);
    return CRenderedInputPin::EndOfStream();
}

STDMETHODIMP CWaveDumpInputPin::EndFlush()
{
    // The base class ends the flushing state last. Until then Receive drops samples, and the lock
    // keeps new ones out while the callback runs.
    const CAutoLock lock(m_pReceiveLock);
    if (m_pDump->m_pFlushCallback)
        AfxCallGuarded([&] { m_pDump->m_pFlushCallback(m_pDump->m_pUserValue); });
    return CRenderedInputPin::EndFlush();
}
