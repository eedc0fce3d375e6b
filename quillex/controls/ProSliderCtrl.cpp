#include "ProSliderCtrl.h"

#include "ControlHelpers.h"

#include <quillex/imaging/DCHelpers.h>

#include <algorithm>

namespace
{

constexpr UINT_PTR kBlinkTimer = 0xF403;
constexpr UINT kBlinkInterval = 1000;
constexpr COLORREF kBlinkGrey = RGB(204, 204, 204);
constexpr COLORREF kBlinkBlue = RGB(102, 102, 204);

constexpr int kBandOrigin = 9;
constexpr int kChannelGrowth = 5;
constexpr int kLighteningStep = 5;
constexpr int kBorderLighteningStep = 2;
constexpr int kLightEnough = 246;

// Only the channels below the limit change.
COLORREF Lightened(COLORREF colour, double step, int limit)
{
    const auto lighten = [&](BYTE value) { return value < limit ? BYTE(std::clamp(value + step, 0.0, 255.0)) : value; };
    return RGB(lighten(GetRValue(colour)), lighten(GetGValue(colour)), lighten(GetBValue(colour)));
}

// Gives the rectangle of the next layer.
CRect DrawLayer(CDC& dc, CRect rect, COLORREF colour, bool first, bool vertical)
{
    const CBrush brush(colour);
    const CPen pen(PS_SOLID, 1, colour);
    const qx::ScopedSelect selectedBrush(dc, brush.m_hObject), selectedPen(dc, pen.m_hObject);
    dc.RoundRect(rect, {2, 2});
    rect.DeflateRect(first || vertical, first || !vertical);
    return rect;
}

} // namespace

IMPLEMENT_DYNAMIC(CProSliderCtrl, CSliderCtrl)

BEGIN_MESSAGE_MAP(CProSliderCtrl, CSliderCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CProSliderCtrl::OnNMCustomdraw)
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CProSliderCtrl::CProSliderCtrl()
    : m_crBackground(MixColours(::GetSysColor(COLOR_BTNFACE), 0.95)),
      m_crHotThumb(MixColours(::GetSysColor(COLOR_BTNFACE), 0.8)),
      m_crNormalThumb(MixColours(::GetSysColor(COLOR_BTNSHADOW), 1.2)), m_crPressedThumb(MixColours(m_crHotThumb, 0.9)),
      m_crThumb(m_crNormalThumb)
{}

CProSliderCtrl::~CProSliderCtrl() = default;

void CProSliderCtrl::Repaint()
{
    // The trackbar draws its parts anew only when it believes that one has changed.
    if (m_hWnd)
        SetRange(GetRangeMin(), GetRangeMax(), TRUE);
}

template <class Value>
Value CProSliderCtrl::ChangeAndRepaint(Value& field, Value value)
{
    const Value previous = std::exchange(field, value);
    Repaint();
    return previous;
}

void CProSliderCtrl::_GetRange(int& minimum, int& maximum) const
{
    minimum = m_nMinimum;
    maximum = m_nMaximum;
}

void CProSliderCtrl::_SetRange(short minimum, short maximum)
{
    _SetRange32(minimum, maximum);
}

void CProSliderCtrl::_SetRange32(int minimum, int maximum)
{
    m_nMinimum = minimum;
    m_nMaximum = maximum;
}

COLORREF CProSliderCtrl::_SetBkColor(COLORREF colour)
{
    return ChangeAndRepaint(m_crBackground, colour);
}

COLORREF CProSliderCtrl::_SetThumbColor(COLORREF colour)
{
    return ChangeAndRepaint(m_crThumb, colour);
}

void CProSliderCtrl::SetThumbColor(COLORREF colour)
{
    _SetThumbColor(colour);
}

COLORREF CProSliderCtrl::_SetChColor(COLORREF colour)
{
    return ChangeAndRepaint(m_crChannel, colour);
}

int CProSliderCtrl::_SetPos(int position)
{
    return ChangeAndRepaint(m_nPosition, position);
}

int CProSliderCtrl::_OffsetPos(int distance)
{
    return _SetPos(static_cast<int>(LONGLONG(m_nPosition) + distance));
}

int CProSliderCtrl::_SetStart(int start)
{
    return ChangeAndRepaint(m_nStart, start);
}

int CProSliderCtrl::_SetStep(int step)
{
    return std::exchange(m_nStep, step);
}

int CProSliderCtrl::_StepIt()
{
    const LONGLONG next = LONGLONG(m_nPosition) + m_nStep;
    return _SetPos(static_cast<int>(next >= m_nMaximum ? next - m_nMaximum : next));
}

LRESULT CProSliderCtrl::_EnableBorders(BOOL enable)
{
    m_bBorders = enable;
    return 0;
}

BOOL CProSliderCtrl::Freeze()
{
    m_bFrozen = !m_bFrozen;
    if (m_bFrozen)
    {
        m_crSavedThumb = m_crThumb;
        m_crSavedBackground = m_crBackground;
        if (m_hWnd)
            SetTimer(kBlinkTimer, kBlinkInterval, nullptr);
        return FALSE;
    }
    KillTimer(kBlinkTimer);
    m_crThumb = m_crSavedThumb;
    _SetBkColor(m_crSavedBackground);
    return TRUE;
}

void CProSliderCtrl::OnTimer(UINT_PTR id)
{
    if (id != kBlinkTimer)
        return CSliderCtrl::OnTimer(id);
    // The trackbar would take any timer for its own, and page towards the cursor.
    if (m_bFrozen)
    {
        m_bBlinkPhase = !m_bBlinkPhase;
        m_crThumb = m_bBlinkPhase ? kBlinkGrey : kBlinkBlue;
        _SetBkColor(m_crThumb);
    }
}

void CProSliderCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_bFrozen)
        CSliderCtrl::OnLButtonDown(flags, point);
}

void CProSliderCtrl::OnMouseMove(UINT flags, CPoint point)
{
    SetThumbColor(ThumbColourFor(point));
    CSliderCtrl::OnMouseMove(flags, point);
}

COLORREF CProSliderCtrl::ThumbColourFor(CPoint cursor) const
{
    CRect thumb;
    GetThumbRect(thumb);
    thumb.InflateRect(2, -2);
    return thumb.PtInRect(cursor) ? m_crHotThumb : m_crNormalThumb;
}

void CProSliderCtrl::OnNMCustomdraw(NMHDR* header, LRESULT* result)
{
    auto* const draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
    switch (draw->dwDrawStage)
    {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_PREERASE:
    case CDDS_POSTERASE:
        *result = CDRF_SKIPDEFAULT;
        break;
    case CDDS_ITEMPREPAINT:
        *result = DrawPart(draw);
        break;
    default:
        *result = CDRF_DODEFAULT;
    }
}

LRESULT CProSliderCtrl::DrawPart(NMCUSTOMDRAW* draw)
{
    switch (draw->dwItemSpec)
    {
    case TBCD_THUMB:
        DrawSliderThumb(draw);
        return CDRF_SKIPDEFAULT;
    case TBCD_CHANNEL:
        if (m_bBorders)
            DrawSliderBorder(draw);
        DrawSliderChannel(draw);
        return CDRF_SKIPDEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

void CProSliderCtrl::RecursiveRect(CDC* dc, CRect rect, COLORREF colour, int first, int step)
{
    const bool vertical = GetStyle() & TBS_VERT;
    do
    {
        rect = DrawLayer(*dc, rect, colour, std::exchange(first, FALSE), vertical);
        colour = Lightened(colour, step, kLightEnough);
    } while (!rect.IsRectEmpty());
}

void CProSliderCtrl::RecursiveChannel(CDC* dc, CRect rect, COLORREF colour, int first, int vertical, double step)
{
    rect = DrawLayer(*dc, rect, colour, first, vertical);
    if (!rect.IsRectEmpty())
        RecursiveRect(dc, rect, Lightened(colour, step, MAXBYTE + 1), FALSE, static_cast<int>(step));
}

void CProSliderCtrl::Draw(NMCUSTOMDRAW* draw)
{
    RecursiveRect(CDC::FromHandle(draw->hdc), draw->rc, m_crThumb, TRUE, kLighteningStep);
}

LRESULT CProSliderCtrl::DrawSliderBorder(NMCUSTOMDRAW* draw)
{
    RecursiveChannel(CDC::FromHandle(draw->hdc), CClientRect(this), m_crBackground, TRUE, FALSE, kBorderLighteningStep);
    return 0;
}

int CProSliderCtrl::BandCoordinate(int value, int length) const
{
    const LONGLONG offset = m_nMaximum ? LONGLONG(value) * length / m_nMaximum : 0;
    return kBandOrigin + static_cast<int>(std::clamp<LONGLONG>(offset, -MAXSHORT, MAXSHORT));
}

LRESULT CProSliderCtrl::DrawSliderChannel(NMCUSTOMDRAW* draw)
{
    CDC* const dc = CDC::FromHandle(draw->hdc);
    CRect band = draw->rc;
    const bool vertical = band.Height() > band.Width();
    const auto thicken = [&](int by) { band.InflateRect(vertical ? by : 0, vertical ? 0 : by); };
    thicken(kChannelGrowth);
    dc->DrawEdge(band, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    thicken(1);

    if (vertical)
        band.SetRect(band.left, kBandOrigin, band.right, BandCoordinate(m_nPosition, band.Height()));
    else
    {
        const int length = band.right - kBandOrigin;
        band.SetRect(BandCoordinate(m_nStart, length), band.top, BandCoordinate(m_nPosition, length), band.bottom);
    }
    RecursiveChannel(dc, band, m_crChannel, TRUE, vertical, kLighteningStep);
    return 0;
}

LRESULT CProSliderCtrl::DrawSliderThumb(NMCUSTOMDRAW* draw)
{
    if ((draw->uItemState & CDIS_DISABLED) || !IsWindowEnabled())
        return 0;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_crThumb = draw->uItemState & CDIS_SELECTED ? m_crPressedThumb : ThumbColourFor(cursor);
    Draw(draw);
    return 0;
}
