// The inner loop of building a peak cache. Not exported.
#pragma once

#include <quillex/audio/PeakFile.h>

// Writes one record for each of the one or two channels of at most 65,535 frames. Of equal extremes the first counts.
void FindSectorPeaks(const short* samples, int frames, int channels, PEAKSSTRUCT16* peaks);
void FindSectorPeaks(const BYTE* samples, int frames, int channels, PEAKSSTRUCT8* peaks);
