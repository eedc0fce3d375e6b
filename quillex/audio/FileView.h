// A source filter over the bytes of a file, for a splitter that pulls them. Not exported.
#pragma once

#include <afx.h>
#include <platform/base/Scoped.h>
#include <platform/dshow/Pin.h>

#include <deque>
#include <memory>
#include <optional>

// Hands a splitter a file from a chosen byte on, as though the file began there; the bytes past the end of the file
// are zeros, so that the length that the splitter learnt at its connection stays true. The graph holds the filter;
// MoveTo may be called from any thread.
class CFileViewSource : public CBaseFilter
{
public:
    // Null when the file cannot be opened.
    static CComPtr<CFileViewSource> Create(const char* path);
    ~CFileViewSource() override;

    // From the next flush of the reader on, the splitter's byte 0 is this byte of the file; at once while no splitter
    // reads.
    void MoveTo(__int64 offset);
    IPin* Output();

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;

private:
    class OutputPin;

    explicit CFileViewSource(qx::UniqueHandle file);

    CCritSec m_lock;
    std::unique_ptr<OutputPin> m_pin;
};
