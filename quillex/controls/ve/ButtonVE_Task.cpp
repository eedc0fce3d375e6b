#include "ButtonVE_Task.h"

#include "Canvas.h"

#include <quillex/controls/ControlHelpers.h>

#include <vsstyle.h>

namespace
{

constexpr double kBigFontScale = 1.6;
constexpr int kHotFaceAlpha = 70;
constexpr int kCornerRadius = 2;
constexpr int kClassicBorder = 4;

CString ShownLine(CString raw)
{
    return WithoutPrefixes(raw).Trim(' ');
}

// Takes the first displayed line off the text, measuring in the DC's font.
CString TakeLine(CDC& dc, CString& text, int width, bool wrap)
{
    int lastBreak = 0, end = 0;
    while (end < text.GetLength())
    {
        const char character = text[end++];
        if (wrap && (character == ' ' || character == '\n' || end == text.GetLength()))
        {
            if (lastBreak && dc.GetTextExtent(ShownLine(text.Left(end).TrimRight('\n'))).cx > width)
            {
                end = lastBreak;
                break;
            }
            lastBreak = end;
        }
        if (character == '\n')
            break;
    }
    const CString line = text.Left(end).TrimRight('\n');
    text.Delete(0, end);
    return line;
}

void DrawPolyline(CDC& dc, COLORREF colour, std::initializer_list<POINT> points)
{
    const CPen pen(PS_SOLID, 1, colour);
    const qx::ScopedSelect selected(dc, pen.m_hObject);
    dc.Polyline(points.begin(), points.size());
}

} // namespace

template <class Button>
CButtonVE_TaskBase<Button>::CButtonVE_TaskBase()
{
    this->m_contentMargin = this->m_spacing = CSize(16, 8);
    this->m_bShadow = TRUE;
    SetBigFontScale(kBigFontScale);
}

template <class Button>
CButtonVE_TaskBase<Button>::~CButtonVE_TaskBase() = default;

template <class Button>
void CButtonVE_TaskBase<Button>::SetBigFontScale(double scale)
{
    const LOGFONTA font = ScaledMessageFont(scale);
    m_bigFont.DeleteObject();
    m_bigFont.CreateFontIndirect(&font);
    this->SafeInvalidate();
}

template <class Button>
CFont* CButtonVE_TaskBase<Button>::GetTextLineFont(int line)
{
    return line == 0 ? &m_bigFont : CFont::FromHandle(this->GetTextFont());
}

template <class Button>
int CButtonVE_TaskBase<Button>::GetTextLine(CDC& dc, CString text, CRect rect, int format, int line, CString* raw,
                                            CString* shown)
{
    if (format & DT_SINGLELINE)
        text.Replace('\n', ' ');

    CString found;
    int count = 0;
    for (; count <= std::max(line, 0) && !text.IsEmpty(); ++count)
    {
        const qx::ScopedSelect font(dc, GetTextLineFont(count)->GetSafeHandle());
        found = TakeLine(dc, text, rect.Width(), format & DT_WORDBREAK);
    }
    const bool exists = count > std::max(line, 0);
    if (!exists)
        found.Empty();
    if (shown)
        *shown = ShownLine(found);
    if (raw)
        *raw = found.Trim(' ');
    return exists;
}

template <class Button>
CSize CButtonVE_TaskBase<Button>::GetTextSize(CDC& dc, CString text, CRect rect, int format)
{
    CSize size;
    CString shown;
    for (int line = 0; GetTextLine(dc, text, rect, format, line, nullptr, &shown); ++line)
    {
        const qx::ScopedSelect font(dc, GetTextLineFont(line)->GetSafeHandle());
        const CSize extent = dc.GetTextExtent(shown);
        size.cx = std::max(size.cx, extent.cx);
        size.cy += extent.cy + (line == 0 ? 1 - HalfLeading(dc) : 0);
    }
    return size;
}

template <class Button>
void CButtonVE_TaskBase<Button>::DrawTextContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content,
                                                 CRect textRect, int format, BOOL enabled, CString text)
{
    if (format & DT_SINGLELINE)
        text.Replace('\n', ' ');
    const int height = GetTextSize(dc, text, textRect, format).cy;
    if (format & DT_VCENTER)
        textRect.top += (textRect.Height() - height) / 2;
    else if (format & DT_BOTTOM)
        textRect.top = textRect.bottom - height;

    const int lineFormat = (format & ~(DT_VCENTER | DT_BOTTOM | DT_CENTER | DT_RIGHT | DT_WORDBREAK)) | DT_SINGLELINE;
    CString raw, shown;
    for (int line = 0; GetTextLine(dc, text, textRect, format, line, &raw, &shown); ++line)
    {
        if (shown.IsEmpty())
            continue;
        const qx::ScopedSelect font(dc, GetTextLineFont(line)->GetSafeHandle());
        if (line == 0)
            textRect.top -= HalfLeading(dc);
        Button::DrawTextContent(dc, theme, uiState, client, content, textRect, lineFormat, enabled, raw);
        textRect.top += dc.GetTextExtent(shown).cy + (line == 0 ? 1 : 0);
    }
}

template <class Button>
void CButtonVE_TaskBase<Button>::DrawThemedButtonBackground(HDC paint, CDC& dc, HTHEME theme, int state, CRect& rect,
                                                            CRect& content)
{
    Canvas pushButton(dc, rect.Size());
    this->FillBackground(pushButton.dc, rect);
    Button::DrawThemedButtonBackground(paint, pushButton.dc, theme, state == PBS_DEFAULTED ? PBS_HOT : PBS_NORMAL, rect,
                                       content);

    const CSize frame(content.left - rect.left - 1, content.top - rect.top - 1);
    CRect inner = rect, face = rect;
    inner.DeflateRect(1, 1);
    face.DeflateRect(frame);

    this->FillBackground(dc, rect);
    if (state == PBS_HOT || state == PBS_DEFAULTED)
        this->AlphaBltFrame(dc, pushButton.dc, inner, frame, MAXBYTE);
    if (state == PBS_HOT)
        this->AlphaBlt(dc, face, pushButton.dc, face, kHotFaceAlpha);
    if (state == PBS_PRESSED)
        this->AlphaBlt(dc, inner, pushButton.dc, inner, MAXBYTE);
}

template <class Button>
void CButtonVE_TaskBase<Button>::DrawNonThemedButtonBackground(HDC, CDC& dc, BOOL focus, UINT frameState, CRect,
                                                               CRect& content)
{
    this->FillBackground(dc, content);
    const COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW);
    const bool pushed = frameState & DFCS_PUSHED;

    COLORREF outline = dc.GetPixel(0, 0);
    if (pushed || this->m_bHot)
    {
        outline = pushed ? ::GetSysColor(COLOR_3DDKSHADOW) : shadow;
        const COLORREF topLeft = pushed ? shadow : ::GetSysColor(COLOR_3DHILIGHT);
        for (const int left : {content.left, content.left + 1})
            Draw3DRoundRect(dc, CRect(left, content.top + 1, content.right, content.bottom), kCornerRadius, topLeft,
                            outline);
    }
    else if (focus)
        outline = MixColours(outline, 0.8, shadow, 0.2);

    Draw3DRoundRect(dc, content, kCornerRadius, outline, outline);
    content.DeflateRect(kClassicBorder, kClassicBorder);
}

template <class Button>
void CButtonVE_TaskBase<Button>::Draw3DRoundRect(CDC& dc, CRect rect, int radius, COLORREF topLeft,
                                                 COLORREF bottomRight)
{
    const LONG left = rect.left, top = rect.top, right = rect.right - 1, bottom = rect.bottom - 1;
    DrawPolyline(dc, topLeft,
                 {{left + radius - 1, bottom - 1},
                  {left, bottom - radius},
                  {left, top + radius},
                  {left + radius, top},
                  {right - radius, top},
                  {right, top + radius}});
    DrawPolyline(
        dc, bottomRight,
        {{right, top + radius}, {right, bottom - radius}, {right - radius, bottom}, {left + radius - 1, bottom}});
}

template class CButtonVE_TaskBase<CButtonVE_Image>;
template class CButtonVE_TaskBase<CButtonVE2_Image>;

IMPLEMENT_DYNAMIC(CButtonVE_Task, CButtonVE_Image)

CButtonVE_Task::CButtonVE_Task() = default;
CButtonVE_Task::~CButtonVE_Task() = default;

void CButtonVE_Task::DrawThemedButtonBackground(HDC paint, CDC& dc, HTHEME theme, int state, CRect& rect,
                                                CRect& content)
{
    if (m_bStandardLook)
        CButtonVE_Image::DrawThemedButtonBackground(paint, dc, theme, state, rect, content);
    else
        CButtonVE_TaskBase::DrawThemedButtonBackground(paint, dc, theme, state, rect, content);
}

IMPLEMENT_DYNAMIC(CButtonVE2_Task, CButtonVE2_Image)

CButtonVE2_Task::CButtonVE2_Task() = default;
CButtonVE2_Task::~CButtonVE2_Task() = default;
