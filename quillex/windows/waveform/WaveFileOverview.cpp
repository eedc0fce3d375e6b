#include "WaveFileOverviewWnd.h"

#include "WaveformResources.h"

#include <quillex/imaging/DCHelpers.h>
#include <quillex/resources/resource.h>
#include <quillex/windows/skin/WindowWatch.h>

#include <algorithm>

CString CWaveFileOverviewWnd::c_szClassName;
int CWaveFileOverviewWnd::c_nRefCount = 0;
HCURSOR CWaveFileOverviewWnd::c_hCursor = nullptr;

namespace
{

// How near, in pixels, the pointer must come to an edge to grab it, or to a side to move the frame.
constexpr int kEdgeReach = 3;
constexpr int kSideReach = 4;
// An arrow click moves the frame by this share of its size.
constexpr double kArrowShare = 0.5;

const DibButtonInfo kUpArrow = {IDB_WAVE_UP,
                                IDB_WAVE_UP_ALPHA,
                                IDB_WAVE_UP_HOT,
                                IDB_WAVE_UP_HOT_ALPHA,
                                IDB_WAVE_UP_PRESSED,
                                IDB_WAVE_UP_PRESSED_ALPHA,
                                true};
const DibButtonInfo kDownArrow = {IDB_WAVE_DOWN,
                                  IDB_WAVE_DOWN_ALPHA,
                                  IDB_WAVE_DOWN_HOT,
                                  IDB_WAVE_DOWN_HOT_ALPHA,
                                  IDB_WAVE_DOWN_PRESSED,
                                  IDB_WAVE_DOWN_PRESSED_ALPHA,
                                  true};

} // namespace

BEGIN_MESSAGE_MAP(CWaveFileOverviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_BN_CLICKED(IDC_WAVE_UP_ARROW, &CWaveFileOverviewWnd::OnBnClickedUpArrow)
    ON_BN_CLICKED(IDC_WAVE_DOWN_ARROW, &CWaveFileOverviewWnd::OnBnClickedDownArrow)
END_MESSAGE_MAP()

CWaveFileOverviewWnd::CWaveFileOverviewWnd()
{
    if (c_nRefCount == 0)
        RegisterClass();
    ++c_nRefCount;
}

CWaveFileOverviewWnd::~CWaveFileOverviewWnd()
{
    // The buttons go with the window, and a class cannot be unregistered while a window of it remains.
    if (m_hWnd)
        DestroyWindow();
    if (--c_nRefCount == 0)
        UnregisterClass();
}

void CWaveFileOverviewWnd::RegisterClass()
{
    if (c_szClassName.IsEmpty())
        c_szClassName = AfxRegisterWndClass(CS_OWNDC, qx::LoadWaveformCursor());
}

void CWaveFileOverviewWnd::UnregisterClass()
{
    if (!c_szClassName.IsEmpty() && qx::UnregisterWaveformClass(c_szClassName))
        c_szClassName.Empty();
}

BOOL CWaveFileOverviewWnd::PreCreateWindow(CREATESTRUCTA& creation)
{
    creation.lpszClass = c_szClassName;
    return CWnd::PreCreateWindow(creation);
}

int CWaveFileOverviewWnd::GetOptimumWidth()
{
    CDib body;
    return body.LoadBitmap(IDB_WAVE_BODY) ? body.GetWidth() : 0;
}

CWnd* CWaveFileOverviewWnd::GetMessageSink() const
{
    return m_pMessageSink ? m_pMessageSink : CWnd::FromHandle(::GetParent(m_hWnd));
}

LRESULT CWaveFileOverviewWnd::SendMessage(int code)
{
    CWnd* const sink = GetMessageSink();
    if (m_nFileLength == 0 || !sink)
        return 0;
    return sink->SendMessage(kNotifyMessage, code, reinterpret_cast<LPARAM>(this));
}

void CWaveFileOverviewWnd::InvalidateFile()
{
    if (m_hWnd)
    {
        const CRect file = GetFileRect(CClientRect(this));
        InvalidateRect(file, FALSE);
    }
}

void CWaveFileOverviewWnd::SetFileLength(LONGLONG length)
{
    m_nFileLength = length;
    InvalidateFile();
}

void CWaveFileOverviewWnd::SetPointerPos(LONGLONG pos)
{
    m_nPointerPos = pos;
    InvalidateFile();
}

void CWaveFileOverviewWnd::SetFrame(LONGLONG first, LONGLONG last)
{
    m_nFrameFirst = std::clamp<LONGLONG>(first, 0, std::max<LONGLONG>(0, m_nFileLength));
    m_nFrameLast = std::clamp<LONGLONG>(last, 0, std::max<LONGLONG>(0, m_nFileLength));
    InvalidateFile();
}

LONGLONG CWaveFileOverviewWnd::PixelToPos(int y) const
{
    const int body = BodyHeight();
    if (m_nFileLength <= 0 || body <= 0)
        return 0;
    return static_cast<LONGLONG>(double(m_nFileLength) * y / body);
}

int CWaveFileOverviewWnd::PosToPixel(LONGLONG pos) const
{
    const int body = BodyHeight();
    if (m_nFileLength <= 0 || body <= 0)
        return 0;
    return static_cast<int>(double(body) * pos / m_nFileLength);
}

int CWaveFileOverviewWnd::BodyRow(CPoint point)
{
    return point.y - GetFileRect(CClientRect(this)).top;
}

int CWaveFileOverviewWnd::GetHitCode(CPoint point)
{
    if (!HasFrame())
        return 0;
    const int row = BodyRow(point);
    const int first = PosToPixel(m_nFrameFirst), last = PosToPixel(m_nFrameLast);
    if (std::abs(row - first) < kEdgeReach || std::abs(row - last) < kEdgeReach)
        return 2;
    if (row <= first || row >= last)
        return 0;
    const int width = CClientRect(this).Width();
    return point.x < kSideReach || point.x > width - kSideReach ? 1 : 0;
}

int CWaveFileOverviewWnd::OnCreate(CREATESTRUCTA* creation)
{
    if (CWnd::OnCreate(creation) == -1)
        return -1;
    const CRect client(0, 0, creation->cx, creation->cy);
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    m_btnUp.Create("", kStyle, GetUpArrowRect(client), this, IDC_WAVE_UP_ARROW);
    m_btnDown.Create("", kStyle, GetDownArrowRect(client), this, IDC_WAVE_DOWN_ARROW);
    m_btnUp.SetButtonInfo(kUpArrow, false);
    m_btnDown.SetButtonInfo(kDownArrow, false);
    PositionArrows(client);
    return 0;
}

void CWaveFileOverviewWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_bLoaded = false;
    LoadDibs(CRect(0, 0, cx, cy));
    PositionArrows(CRect(0, 0, cx, cy));
}

void CWaveFileOverviewWnd::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    m_bLoaded = false;
    Invalidate(FALSE);
    // The arrows recolour their pictures when they load them, and lie on the caps.
    for (auto [button, info] : {std::pair{&m_btnUp, &kUpArrow}, std::pair{&m_btnDown, &kDownArrow}})
        if (button->m_hWnd)
        {
            button->SetButtonInfo(*info, false);
            button->Invalidate(FALSE);
        }
}

void CWaveFileOverviewWnd::OnLButtonDown(UINT flags, CPoint point)
{
    const qx::WindowWatch watch(this);
    switch (GetHitCode(point))
    {
    case 1:
        BeginMoveFrame(point);
        break;
    case 2:
        BeginResizeFrame(point);
        break;
    default:
        if (GetFileRect(CClientRect(this)).PtInRect(point))
        {
            SetPointerPos(PixelToPos(BodyRow(point)));
            SendMessage(kPointerMoved);
        }
    }
    // The sink may have destroyed this window.
    if (watch.IsAlive())
        CWnd::OnLButtonDown(flags, point);
}

void CWaveFileOverviewWnd::OnMouseMove(UINT flags, CPoint point)
{
    const qx::WindowWatch watch(this);
    switch (m_nDragMode)
    {
    case kIdle:
    {
        static const char* const kCursors[] = {nullptr, IDC_SIZEALL, IDC_SIZENS};
        const char* const standard = kCursors[GetHitCode(point)];
        // A class cursor, so that it holds for every strip.
        const HCURSOR cursor = standard ? ::LoadCursorA(nullptr, standard) : qx::LoadWaveformCursor();
        ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
        break;
    }
    case kResizingStart:
    case kResizingEnd:
        ResizeFrame(point);
        break;
    case kMoving:
        MoveFrame(point);
        break;
    }
    if (watch.IsAlive())
        CWnd::OnMouseMove(flags, point);
}

void CWaveFileOverviewWnd::OnLButtonUp(UINT flags, CPoint point)
{
    const qx::WindowWatch watch(this);
    if (m_nDragMode != kIdle)
        EndMoveFrame(point);
    if (watch.IsAlive())
        CWnd::OnLButtonUp(flags, point);
}

void CWaveFileOverviewWnd::BeginMoveFrame(CPoint point)
{
    m_nGrabOffset = m_nFrameFirst - PixelToPos(BodyRow(point));
    SetCapture();
    m_nDragMode = kMoving;
}

void CWaveFileOverviewWnd::MoveFrame(CPoint point)
{
    const LONGLONG span = m_nFrameLast - m_nFrameFirst;
    m_nFrameFirst = std::max<LONGLONG>(0, std::min(PixelToPos(BodyRow(point)) + m_nGrabOffset, m_nFileLength - span));
    m_nFrameLast = m_nFrameFirst + span;
    InvalidateFile();
    SendMessage(kFrameChanged);
}

void CWaveFileOverviewWnd::EndMoveFrame(CPoint)
{
    ::ReleaseCapture();
    m_nDragMode = kIdle;
    SendMessage(kFrameChanged);
}

void CWaveFileOverviewWnd::BeginResizeFrame(CPoint point)
{
    const LONGLONG pos = PixelToPos(BodyRow(point));
    m_nFixedFirst = m_nFrameFirst;
    m_nFixedLast = m_nFrameLast;
    m_nDragMode = std::abs(pos - m_nFrameFirst) < std::abs(pos - m_nFrameLast) ? kResizingStart : kResizingEnd;
    const LONGLONG edge = m_nDragMode == kResizingStart ? m_nFrameFirst : m_nFrameLast;
    CPoint onEdge(point.x, PosToPixel(edge) + GetFileRect(CClientRect(this)).top);
    ClientToScreen(&onEdge);
    ::SetCursorPos(onEdge.x, onEdge.y);
    SetCapture();
}

void CWaveFileOverviewWnd::ResizeFrame(CPoint point)
{
    const LONGLONG pos = PixelToPos(BodyRow(point));
    // The edge under the mouse changes role when it crosses the other one.
    if (m_nDragMode == kResizingEnd && pos < m_nFrameFirst)
    {
        m_nFixedLast = m_nFixedFirst;
        m_nDragMode = kResizingStart;
    }
    else if (m_nDragMode == kResizingStart && pos > m_nFrameLast)
    {
        m_nFixedFirst = m_nFixedLast;
        m_nDragMode = kResizingEnd;
    }
    if (m_nDragMode == kResizingStart)
    {
        m_nFrameFirst = pos;
        m_nFrameLast = m_nFixedLast;
    }
    else
    {
        m_nFrameFirst = m_nFixedFirst;
        m_nFrameLast = pos;
    }
    if (m_nFrameFirst == m_nFrameLast)
        ++m_nFrameLast;
    InvalidateFile();
    SendMessage(kFrameChanged);
}

void CWaveFileOverviewWnd::ShiftFrame(LONGLONG first, LONGLONG last)
{
    m_nFrameFirst = first;
    m_nFrameLast = last;
    InvalidateFile();
    SendMessage(kFrameChanged);
}

void CWaveFileOverviewWnd::OnBnClickedUpArrow()
{
    const LONGLONG span = m_nFrameLast - m_nFrameFirst;
    // The new start is worked out in double precision as a whole, so half a frame moves it one frame further up.
    const LONGLONG first = std::max<LONGLONG>(0, static_cast<LONGLONG>(m_nFrameFirst - span * kArrowShare));
    ShiftFrame(first, first + span);
}

void CWaveFileOverviewWnd::OnBnClickedDownArrow()
{
    const LONGLONG span = m_nFrameLast - m_nFrameFirst;
    const LONGLONG last = std::min(m_nFrameLast + static_cast<LONGLONG>(span * kArrowShare), m_nFileLength - 1);
    // A frame over the whole file would otherwise start before it.
    ShiftFrame(std::max<LONGLONG>(0, last - span), last);
}
