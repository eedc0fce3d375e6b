// An item's life, and the two kinds that draw more than a face: sliders and labels.
#include "SkinDialog.h"

#include <quillex/imaging/DibFont.h>
#include <quillex/imaging/Placement.h>
#include <quillex/windows/XmlValues.h>

#include <algorithm>

using namespace qx;

namespace
{

constexpr double kSnapPixels = 3;

// Also for NaN, which becomes 0.
double ClampedValue(double value)
{
    return value > 0 ? std::min(value, 1.0) : 0;
}

CSize ThumbSize(const CSkinDialogItem& slider)
{
    return slider.m_dibStates[CSkinDialogItem::kThumbColour].GetRect().Size();
}

CRect ThumbRect(const CSkinDialogItem& slider)
{
    const double value = ClampedValue(slider.m_dValue), fraction = slider.m_bInverted ? 1 - value : value;
    const CSize room = slider.m_rect.Size() - ThumbSize(slider);
    const CSize shift = slider.m_bVertical ? CSize(room.cx / 2, Scaled(room.cy, fraction))
                                           : CSize(Scaled(room.cx, fraction), room.cy / 2);
    return {slider.m_rect.TopLeft() + shift, ThumbSize(slider)};
}

// From the end of value 0 to the thumb's centre; empty while the thumb is at that end.
CRect FillRect(const CSkinDialogItem& slider)
{
    CRect fill = slider.m_rect;
    LONG& start = slider.m_bVertical ? fill.top : fill.left;
    LONG& end = slider.m_bVertical ? fill.bottom : fill.right;
    const int margin = (slider.m_bVertical ? ThumbSize(slider).cy : ThumbSize(slider).cx) / 2;
    const int track = end - start - 2 * margin;
    const int unfilled = Scaled(track, 1 - ClampedValue(slider.m_dValue));
    if (track <= unfilled)
        return {};
    if (slider.m_bInverted)
        start += margin + unfilled;
    else
        end -= margin + unfilled;
    return fill;
}

// None for a track without length.
std::optional<double> ValueAt(const CSkinDialogItem& slider, CPoint point)
{
    const CRect& rect = slider.m_rect;
    // A vertical slider maps its whole height.
    const int margin = ThumbSize(slider).cx / 2;
    const int length = slider.m_bVertical ? rect.Height() : rect.Width() - 2 * margin;
    if (length <= 0)
        return std::nullopt;
    const double fraction = double(slider.m_bVertical ? point.y - rect.top : point.x - rect.left - margin) / length;
    const double value = slider.m_bInverted ? 1 - fraction : fraction;

    const double magnet = slider.m_dMagneticValue, reach = kSnapPixels / length;
    const bool snaps = slider.m_bMagneticMiddle && magnet - reach < value && value < magnet + reach;
    return ClampedValue(snaps ? magnet : value);
}

} // namespace

CSkinDialogItem::CSkinDialogItem() = default;

CSkinDialogItem::CSkinDialogItem(const CSkinDialogItem& other)
{
    *this = other;
}

CSkinDialogItem& CSkinDialogItem::operator=(const CSkinDialogItem& other)
{
    m_nType = other.m_nType;
    m_rcSkin = other.m_rcSkin;
    m_rect = other.m_rect;
    std::ranges::copy(other.m_dibStates, m_dibStates);
    m_strTooltip = other.m_strTooltip;
    m_nState = other.m_nState;
    m_nCheck = other.m_nCheck;
    m_dValue = other.m_dValue;
    m_strText = other.m_strText;
    m_crText = other.m_crText;
    m_logFont = other.m_logFont;
    m_pDialog = other.m_pDialog;
    m_pControl = other.m_pControl;
    m_bNoInput = other.m_bNoInput;
    m_bInverted = other.m_bInverted;
    m_nAlign = other.m_nAlign;
    m_bMagneticMiddle = other.m_bMagneticMiddle;
    m_dMagneticValue = other.m_dMagneticValue;
    m_bVertical = other.m_bVertical;
    m_xmlNode = other.m_xmlNode;
    m_arrRadioGroup = other.m_arrRadioGroup;

    m_font.DeleteObject();
    ForgetRenderedText();
    return *this;
}

CSkinDialogItem::~CSkinDialogItem() = default;

void CSkinDialogItem::Clear()
{
    *this = CSkinDialogItem();
}

void CSkinDialogItem::FreeStates()
{
    for (CDib& picture : m_dibStates)
        picture.Free();
}

void CSkinDialogItem::Refresh()
{
    if (m_pDialog)
        m_pDialog->RefreshRect(m_rect);
}

void CSkinDialogItem::ProcessClick(int id)
{
    if (!m_pDialog)
        return;
    if (m_nType == kButton || m_nType == kCheckBox)
        m_pDialog->ButtonClicked(id);
    else if (m_nType == kSizeGrip)
        m_pDialog->SendMessage(WM_SYSCOMMAND, SC_SIZE);
}

void CSkinDialogItem::ProcessSliderClick(CPoint point, int id)
{
    if (!m_pDialog)
        return;
    if (!m_pDialog->m_bPressed && ThumbRect(*this).PtInRect(point))
    {
        m_pDialog->m_nHotItem = id;
        m_pDialog->m_bPressed = true;
        m_pDialog->SetCapture();
    }
    else if (const std::optional<double> value = ValueAt(*this, point))
    {
        SetSliderValue(*value);
        m_pDialog->SliderPositionChanged(id, *value);
    }
}

void CSkinDialogItem::SetSliderValue(double value)
{
    m_dValue = value;
    Refresh();
}

void CSkinDialogItem::PaintSlider()
{
    if (!m_pDialog)
        return;
    const CRect fill = FillRect(*this);
    m_pDialog->m_dibBack.StretchCopy(&m_pDialog->m_dibFaces[kSelected], fill, fill);
    const CDib& thumb = m_dibStates[kThumbColour];
    m_pDialog->m_dibBack.StretchCopy(&thumb, thumb.GetRect(), ThumbRect(*this), &m_dibStates[kThumbAlpha]);
}

void CSkinDialogItem::SetText(const char* text, COLORREF colour)
{
    const CString newText = text;
    if (colour == kKeepColour)
        colour = m_crText;
    if (newText == m_strText && colour == m_crText)
        return;
    m_strText = newText;
    m_crText = colour;
    ForgetRenderedText();
    Refresh();
}

void CSkinDialogItem::ForgetRenderedText()
{
    m_dibTextMask.Free();
    m_dibTextColour.Free();
    m_strPaintedText.Empty();
}

void CSkinDialogItem::RenderText()
{
    ForgetRenderedText();
    if (!m_font.m_hObject)
        m_font.CreateFontIndirect(&m_logFont);
    int ascent = 0, advance = 0;
    if (Quillex::CDibFont::CreateMask(m_strText.Wide(), nullptr, ascent, advance, &m_font, &m_dibTextMask))
        m_dibTextColour = FilledPicture(24, m_dibTextMask.GetRect().Size(), m_crText);
    m_strPaintedText = m_strText;
}

void CSkinDialogItem::PaintText()
{
    if (m_strText != m_strPaintedText)
        RenderText();
    const CRect shown = m_dibTextMask.GetRect() & CRect(CPoint(), m_rect.Size());
    if (!m_pDialog || shown.IsRectEmpty())
        return;
    const CSize room = m_rect.Size() - shown.Size();
    const CPoint shift(AlignmentShift(m_nAlign & TA_CENTER, TA_RIGHT, room.cx),
                       AlignmentShift(m_nAlign & kAlignMiddle, TA_BOTTOM, room.cy, kAlignMiddle));
    m_pDialog->m_dibBack.StretchCopy(&m_dibTextColour, shown, shown + (m_rect.TopLeft() + shift), &m_dibTextMask);
}
