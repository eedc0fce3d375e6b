// A source filter over the bytes of a file, for a splitter that pulls them. Not exported.
#pragma once

#include <afx.h>
#include <platform/base/Scoped.h>
#include <platform/dshow/Pin.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct Mp3Extent;
struct Mp3Run;

// Hands a splitter the runs of bytes of a file that hold its whole frames, one after the other, from a chosen byte on,
// as though the file began there; what follows the last run reads as zeros, so that the length that the splitter
// learnt at its connection stays true. Tags, damage between frames and a frame that the file cuts never reach the
// splitter: Wine's splitter loses its step at such bytes, and gives up the whole frame before a cut one. The graph
// holds the filter; MoveTo may be called from any thread.
class CFileViewSource : public CBaseFilter
{
public:
    // Null when the file cannot be opened.
    static CComPtr<CFileViewSource> Create(const char* path, std::vector<Mp3Run> runs);
    ~CFileViewSource() override;

    // From the next flush of the reader on, the splitter's byte 0 is this byte of the file, which begins a frame; at
    // once while no splitter reads.
    void MoveTo(__int64 offset);
    IPin* Output();

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;

private:
    class OutputPin;

    CFileViewSource(qx::UniqueHandle file, std::vector<Mp3Run> runs);

    CCritSec m_lock;
    std::unique_ptr<OutputPin> m_pin;
};

// Renders an MP3 file from a file view, through `splitter` when one is given and otherwise through GStreamer's own
// decoding splitter, with `render` for each of the splitter's outputs. The view leaves out the tags and the Xing
// frame, or the splitter would leave out the encoder's padding again after each jump. Null, and the graph as it was,
// when that does not work.
CComPtr<CFileViewSource> RenderThroughFileView(IGraphBuilder& graph, const char* path, const Mp3Extent& frames,
                                               IBaseFilter* splitter, const std::function<HRESULT(IPin*)>& render);
// Wine's file source knows MPEG audio by its name, or by bytes at the very start of the file; a walk that finds the
// frames tells it behind any tag and under any name. Renders the file through that source, told its type, with
// `render` for the source's output; the graph as it was when that does not work.
HRESULT RenderAsMpegAudio(IGraphBuilder& graph, const wchar_t* path, const std::function<HRESULT(IPin*)>& render);
// Where the view begins for a jump to a frame of sound, and the frame that the sound from there begins with: the
// splitter starts there as at the start of a file. An MP3 frame may take its data from the bit reservoir of the
// frames before it, and its sound overlaps theirs, so a reader starts some frames early.
std::pair<__int64, __int64> FileViewStart(const Mp3Extent& frames, __int64 frame, int framesEarly);
