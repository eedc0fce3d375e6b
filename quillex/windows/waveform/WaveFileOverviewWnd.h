#pragma once

#include <quillex/Export.h>
#include <quillex/imaging/Dib.h>
#include <quillex/windows/DibButton.h>

#include <afxwin.h>

// A narrow vertical strip that stands for a whole file: its body maps frame 0 at the top to the file's length at the
// bottom. It shows a cursor at the pointer and a lightened frame over the range that a chart shows; the user clicks
// the body to move the pointer, drags the frame's sides to move it and its edges to resize it, and shifts it by half
// its size with the arrow buttons at both ends. It holds only a length and positions, in frames, and reports every
// change to its message sink, normally the chart, which puts a corrected frame back. For the thread that owns the
// window.
class QUILLEX_API CWaveFileOverviewWnd : public CWnd
{
public:
    // Sent to the message sink, with a Notification in wParam and this object in lParam, while the length is not 0.
    static constexpr UINT kNotifyMessage = WM_USER + 400;
    enum Notification
    {
        kPointerMoved = 0,
        kFrameChanged = 1,
    };
    enum Slot
    {
        kBody = 0,
        kFace = 1,
        kFaceAlpha = 2,
        kCursor = 3,
        kCursorAlpha = 4,
        kUpNormal = 5,
        kDownNormal = 11,
        kTopCap = 17,
        kBottomCap = 18,
        kSlots = 19
    };
    // How far the caps reach into the strip, at most.
    static constexpr int kCapHeight = 15;

    CWaveFileOverviewWnd();
    ~CWaveFileOverviewWnd() override;

    // The window class is registered by the first strip and unregistered by the last.
    static void RegisterClass();
    static void UnregisterClass();
    static CString c_szClassName;
    static int c_nRefCount;
    // For the host; the strip does not use it.
    static HCURSOR c_hCursor;

    // The width of the body picture; 0 when it cannot be loaded.
    static int GetOptimumWidth();

    void SetFileLength(LONGLONG length);
    void SetPointerPos(LONGLONG pos);
    LONGLONG GetPointerPos() const { return m_nPointerPos; }
    // Both ends are clamped into the file.
    void SetFrame(LONGLONG first, LONGLONG last);
    void GetFrame(LONGLONG& first, LONGLONG& last) const
    {
        first = m_nFrameFirst;
        last = m_nFrameLast;
    }
    // Null means the parent.
    void SetMessageSink(CWnd* sink) { m_pMessageSink = sink; }

    // The base's messages, beside this class's own notification below.
    using CWnd::SendMessage;

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& creation) override;
    CWnd* GetMessageSink() const;

    bool HasFrame() const { return 0 <= m_nFrameFirst && m_nFrameFirst < m_nFrameLast; }
    int GetTopOffset() const { return m_dibs[kTopCap].GetHeight(); }
    CRect GetFileRect(CRect client);
    CRect GetUpArrowRect(CRect client);
    CRect GetDownArrowRect(CRect client);
    void PositionArrows(CRect client);
    void LoadDibs(CRect client);
    LONGLONG PixelToPos(int y) const;
    int PosToPixel(LONGLONG pos) const;
    // 0 nothing, 1 a side of the frame (to move it), 2 an edge (to resize it).
    int GetHitCode(CPoint point);
    void BeginMoveFrame(CPoint point);
    void MoveFrame(CPoint point);
    void EndMoveFrame(CPoint point);
    void BeginResizeFrame(CPoint point);
    void ResizeFrame(CPoint point);
    void EndResizeFrame(CPoint point) { EndMoveFrame(point); }
    void PaintBackground(CDib& canvas);
    void PaintCursor(CDib& canvas);
    void PaintFrame(CDib& canvas);
    // Sends kNotifyMessage to the sink, and waits for it; nothing without a length.
    LRESULT SendMessage(int code);

    void OnPaint();
    int OnCreate(CREATESTRUCTA* creation);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnSysColorChange();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnBnClickedUpArrow();
    void OnBnClickedDownArrow();

    DECLARE_MESSAGE_MAP()

    enum DragMode
    {
        kIdle = 0,
        kResizingStart = 1,
        kResizingEnd = 2,
        kMoving = 3,
    };

    CDib m_dibs[kSlots];
    bool m_bLoaded = false;
    CDibButton m_btnUp;
    CDibButton m_btnDown;
    LONGLONG m_nFileLength = 0;
    LONGLONG m_nPointerPos = 0;
    LONGLONG m_nFrameFirst = 0;
    LONGLONG m_nFrameLast = 0;
    CWnd* m_pMessageSink = nullptr;
    int m_nDragMode = kIdle;
    LONGLONG m_nGrabOffset = 0;
    LONGLONG m_nFixedFirst = 0;
    LONGLONG m_nFixedLast = 0;

private:
    int BodyHeight() const { return m_dibs[kBody].GetHeight(); }
    // The point's row in the body.
    int BodyRow(CPoint point);
    void InvalidateFile();
    void ShiftFrame(LONGLONG first, LONGLONG last);
};
