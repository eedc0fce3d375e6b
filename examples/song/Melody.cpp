/*
 * Synthesises the tune by adding triangle-wave notes into a buffer that starts silent. MakeMelody
 * places its pages by the same timing constants as the lyrics, which keeps sound and highlighting
 * together. Notes are summed, not overwritten, so bass and tune can overlap.
 */
#include "SongWriter.h"

#include <cmath>

namespace demo
{

namespace
{

constexpr int kBeatsPerLine = 8;
// 3 * 44100 / 8 is cut to 16537, so a line ends 4 frames early. The error does not build up over
// the song, because each page starts from its own time.
constexpr int kFramesPerBeat = kSecondsPerLine * kMelodyRate / kBeatsPerLine;

// Semitones above middle C. Each line has seven syllables, and the last is held for two beats.
constexpr int kTune[kLinesPerPage][kBeatsPerLine - 1] = {
    {0, 4, 7, 9, 7, 4, 7}, {5, 9, 12, 9, 7, 4, 2}, {4, 7, 12, 11, 9, 7, 9}, {7, 5, 4, 2, 4, 2, 0}};
constexpr int kBass[kLinesPerPage] = {-12, -7, -15, -12};
constexpr int kCountInNote = 12;
constexpr int kCountInBeats = 4;

constexpr double kMiddleC = 261.63;
constexpr int kTuneLevel = 9000;
// Bass and tune peak together at about 14000, well inside a 16-bit sample. Louder levels must keep
// that sum below 32767.
constexpr int kAccompanimentLevel = 5000;
constexpr int kAttackFrames = 200;

// Mixes in a triangle wave that dies away.
void AddNote(std::vector<short>& samples, int start, int frames, int semitones, int level)
{
    // One period is one round of the 32-bit phase.
    const auto step = static_cast<UINT32>(std::ldexp(kMiddleC * std::exp2(semitones / 12.0) / kMelodyRate, 32));
    // A note that passes the end of the buffer is cut short, and one that starts beyond it gives a
    // negative count and adds nothing.
    const int end = std::min(frames, static_cast<int>(samples.size()) - start);
    UINT32 phase = 0;
    for (int frame = 0; frame < end; ++frame, phase += step)
    {
        // The top half of the phase, read as signed, runs from -32768 to 32767. Its absolute value
        // folds that ramp into a triangle.
        const int triangle = 2 * std::abs(static_cast<short>(phase >> 16)) - MAXSHORT;
        // Fades linearly to the end, with a short rise so that the note does not start with a
        // click. level * frames has to fit an int; the bass reaches 5000 * 132296, about 661
        // million.
        const int envelope = level * (frames - frame) / frames * std::min(frame, kAttackFrames) / kAttackFrames;
        samples[start + frame] += static_cast<short>(triangle * envelope / MAXSHORT);
    }
}

void AddPage(std::vector<short>& samples, int pageStart)
{
    const int firstLine = pageStart + kLeadInSeconds * kMelodyRate;
    // Counts back from the first line. Four beats are 66148 frames, which fit in the 88200 of the
    // lead-in, so no start is negative.
    for (int beat = 1; beat <= kCountInBeats; ++beat)
        AddNote(samples, firstLine - beat * kFramesPerBeat, kFramesPerBeat / 2, kCountInNote, kAccompanimentLevel);

    for (int line = 0; line < kLinesPerPage; ++line)
    {
        int start = firstLine + line * kBeatsPerLine * kFramesPerBeat;
        AddNote(samples, start, kBeatsPerLine * kFramesPerBeat, kBass[line], kAccompanimentLevel);
        for (const int& note : kTune[line])
        {
            // The loop takes references so that the address shows which note is last. Six single
            // beats and one double fill the eight.
            const int beats = &note + 1 == std::end(kTune[line]) ? 2 : 1;
            AddNote(samples, start, beats * kFramesPerBeat, note, kTuneLevel);
            start += kFramesPerBeat;
        }
    }
}

} // namespace

std::vector<short> MakeMelody(int seconds)
{
    std::vector<short> samples(seconds * kMelodyRate);
    for (int page = 0; page * kSecondsPerPage < seconds; ++page)
        AddPage(samples, page * kSecondsPerPage * kMelodyRate);
    return samples;
}

} // namespace demo
