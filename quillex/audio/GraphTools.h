// What the classes that build filter graphs have in common. Not exported.
#pragma once

#include <afx.h>
#include <platform/dshow/DirectShow.h>

struct Mp3Extent;

// Filters from outside the library, each used only where it is installed.
struct KnownFilter
{
    CLSID classId;
    const wchar_t* name;
};

inline constexpr KnownFilter kMp3Source{{0x889B60C2, 0xE19B, 0x4696, {0x98, 0x4A, 0x06, 0xF4, 0x2F, 0xC8, 0xB1, 0x07}},
                                        L"ZO3Rizura"};
inline constexpr KnownFilter kMp3Decoder{{0x38BE3000, 0xDBF4, 0x11D0, {0x86, 0x0E, 0x00, 0xA0, 0x24, 0xCF, 0xEF, 0x6D}},
                                         L"MP3 Decoder"};
inline constexpr KnownFilter kMpegSplitter{
    {0x336475D0, 0x942A, 0x11CE, {0xA8, 0x70, 0x00, 0xAA, 0x00, 0x2F, 0xEA, 0xB5}}, L"MPEG Splitter"};
inline constexpr KnownFilter kFFDShowAudio{
    {0x0F40E1E5, 0x4F79, 0x4988, {0xB1, 0xA9, 0xCC, 0x98, 0x79, 0x4E, 0x6B, 0x55}}, L"FFDSHow Audio Decoder"};

// The stream of a graph file that holds the graph.
inline constexpr const wchar_t* kGraphStreamName = L"ActiveMovieGraph";

inline REFERENCE_TIME ToReferenceTime(double seconds)
{
    return static_cast<REFERENCE_TIME>(seconds * UNITS);
}

inline double ToSeconds(REFERENCE_TIME time)
{
    return static_cast<double>(time) / UNITS;
}

// Leaves the stop position as it is.
HRESULT SeekTo(IMediaSeeking& seeking, REFERENCE_TIME position);
// The MPEG splitter would stop at its own guess of an MP3's length, and the frame count may have ended early at bytes
// that are no frames: this moves the stop past all the sound that the file can hold.
HRESULT LetMp3PlayToItsEnd(IMediaSeeking& seeking, const Mp3Extent& extent);
// IMediaControl's Stop, or with whenReady its StopWhenReady, made safe for a graph that decodes MP3.
HRESULT StopGraph(IFilterGraph* graph, IMediaControl& control, bool whenReady = false);
// Whether a filter of the graph hands on MPEG audio frames, as a splitter of an MP3 file does, whatever its name.
bool CarriesMpegAudio(IFilterGraph* graph);
// Breaks the pin's connection at both its ends.
void DisconnectPin(IFilterGraph& graph, IPin* pin);
// Removes the video renderer and the filters that feed only it. A graph without an audio renderer stays as it is.
void RemoveVideoBranch(IFilterGraph* graph);
// A heading, then a line for each filter and each pin.
CString DescribeGraph(IFilterGraph* graph);

// Enters a graph in the running object table, under the name that graph inspection tools look for.
HRESULT RegisterRunningGraph(IUnknown* graph, DWORD& cookie);
void RevokeRunningGraph(DWORD cookie);
