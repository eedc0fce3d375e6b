/*
 * Finds the highest and lowest sample of each channel in a sector, together with the frame where
 * each first occurs. Both public functions go through FindPeaks, which lets AddRows take the
 * samples eight at a time and then handles the leftover frames singly. Both stages feed the same
 * Extremes objects, which settle ties between them, and Store writes the records at the end.
 */
#include <quillex/audio/SectorPeaks.h>

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <climits>

namespace
{

constexpr int kLanes = 8;
// Divides kLanes evenly, so a row holds whole frames and a channel keeps to the same lanes.
constexpr int kMostChannels = 2;

// The extremes of one channel. Each is a sample above the 16 bits of its position, so that one comparison settles both
// the value and which of two equal values came first.
class Extremes
{
public:
    // With the value 5 at frames 3 and 7, the low halves are 65,532 and 65,528, so the earlier
    // frame wins.
    void AddMaximum(int sample, int frame) { m_maximum = std::max(m_maximum, sample << 16 | (USHRT_MAX - frame)); }
    void AddMinimum(int sample, int frame) { m_minimum = std::min(m_minimum, sample << 16 | frame); }

    template <class Peaks>
    void Store(Peaks& peaks) const
    {
        peaks.wMaxPos = USHRT_MAX - LOWORD(m_maximum);
        peaks.nMax = m_maximum >> 16;
        peaks.wMinPos = LOWORD(m_minimum);
        peaks.nMin = m_minimum >> 16;
    }

private:
    int m_maximum = SHRT_MIN << 16 | USHRT_MAX;
    int m_minimum = SHRT_MAX << 16;
};

__m128i LoadLanes(const short* samples)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
}

__m128i LoadLanes(const BYTE* samples)
{
    // Widening with zeros keeps the bytes at 0 to 255, which the signed comparisons in AddRows put
    // in the right order.
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples)), _mm_setzero_si128());
}

// Takes the samples in rows of eight. Each lane keeps its own extremes and the row in which they first appeared.
template <int kChannels, class Sample>
void AddRows(const Sample* samples, int rows, Extremes* channels)
{
    // There must be at least one row, as the first is loaded before the loop.
    __m128i highest = LoadLanes(samples), lowest = highest;
    __m128i row = _mm_setzero_si128(), rowOfHighest = row, rowOfLowest = row;
    const __m128i one = _mm_set1_epi16(1);
    for (const Sample *next = samples + kLanes, *end = samples + rows * kLanes; next != end; next += kLanes)
    {
        const __m128i lanes = LoadLanes(next);
        row = _mm_add_epi16(row, one);
        // This has to come before highest is updated. A lane that is strictly greater yields the
        // current row and any other yields zero, so the maximum keeps the latest improvement. Row
        // numbers fit a signed lane: 65,535 stereo frames make 16,383 rows.
        rowOfHighest = _mm_max_epi16(rowOfHighest, _mm_and_si128(_mm_cmpgt_epi16(lanes, highest), row));
        rowOfLowest = _mm_max_epi16(rowOfLowest, _mm_and_si128(_mm_cmpgt_epi16(lowest, lanes), row));
        highest = _mm_max_epi16(highest, lanes);
        lowest = _mm_min_epi16(lowest, lanes);
    }

    const __m128i results[] = {highest, rowOfHighest, lowest, rowOfLowest};
    short lanes[std::size(results)][kLanes];
    std::memcpy(lanes, results, sizeof lanes);
    const auto& [maxima, maximumRows, minima, minimumRows] = lanes;
#pragma GCC unroll 8
    for (int lane = 0; lane < kLanes; ++lane)
    {
        Extremes& channel = channels[lane % kChannels];
        // In stereo, row 3 and lane 5 mean channel 1 and frame 3 * 4 + 2 = 14.
        channel.AddMaximum(maxima[lane], maximumRows[lane] * (kLanes / kChannels) + lane / kChannels);
        channel.AddMinimum(minima[lane], minimumRows[lane] * (kLanes / kChannels) + lane / kChannels);
    }
}

template <int kChannels, class Sample, class Peaks>
void FindPeaks(const Sample* samples, int frames, Peaks* peaks)
{
    Extremes channels[kChannels];
    const int count = frames * kChannels;
    const int rows = count / kLanes;
    if (rows > 0)
        AddRows<kChannels>(samples, rows, channels);
    // Ten stereo frames fill two rows, so this starts at frame 8.
    for (int frame = rows * kLanes / kChannels; frame < frames; ++frame)
        for (int channel = 0; channel < kChannels; ++channel)
        {
            channels[channel].AddMaximum(samples[frame * kChannels + channel], frame);
            channels[channel].AddMinimum(samples[frame * kChannels + channel], frame);
        }
    for (int channel = 0; channel < kChannels; ++channel)
        channels[channel].Store(peaks[channel]);
}

} // namespace

void FindSectorPeaks(const short* samples, int frames, int channels, PEAKSSTRUCT16* peaks)
{
    channels == 1 ? FindPeaks<1>(samples, frames, peaks) : FindPeaks<kMostChannels>(samples, frames, peaks);
}

void FindSectorPeaks(const BYTE* samples, int frames, int channels, PEAKSSTRUCT8* peaks)
{
    channels == 1 ? FindPeaks<1>(samples, frames, peaks) : FindPeaks<kMostChannels>(samples, frames, peaks);
}
