// Facts about sample formats that the sound files share. Not exported.
#pragma once

#include <platform/base/Win32.h>

#include <mmsystem.h>

#include <memory>
#include <new>

namespace pcm
{

constexpr WAVEFORMATEX kCompactDisc{WAVE_FORMAT_PCM, 2, 44'100, 176'400, 4, 16, sizeof(WAVEFORMATEX)};

// A format may come from a damaged header, so the frame size must agree with the other fields.
inline bool HasSamplesOf(const WAVEFORMATEX& format, int bits)
{
    return format.wBitsPerSample == bits && format.nChannels > 0 && format.nBlockAlign == format.nChannels * bits / 8;
}

inline bool IsMonoOrStereo(const WAVEFORMATEX& format, int bits)
{
    return HasSamplesOf(format, bits) && format.nChannels <= 2;
}

// A block that is not cleared; null when there is no memory for it.
template <class T = BYTE>
std::unique_ptr<T[]> TryAllocate(__int64 count)
{
    const bool possible = count >= 0 && count <= static_cast<__int64>(MAXLONG / sizeof(T));
    return std::unique_ptr<T[]>(possible ? new (std::nothrow) T[static_cast<size_t>(count)] : nullptr);
}

} // namespace pcm
