/*
 * Small functions without state of their own that owner-drawn controls use for fonts, text,
 * rectangles, colours and painting. The drawing ones work on the caller's DC and may leave its
 * text or background colour changed, so a caller that needs the old ones must save them.
 * PictureSize frees the bitmaps it obtains from an icon, while handles passed in stay the
 * caller's.
 */
#include "ControlHelpers.h"

#include <cstddef>

LOGFONTA ScaledMessageFont(double scale)
{
    // Without the padded-border field, which older systems refuse.
    NONCLIENTMETRICSA metrics{offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA)};
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    metrics.lfMessageFont.lfHeight = static_cast<LONG>(metrics.lfMessageFont.lfHeight * scale);
    return metrics.lfMessageFont;
}

int HalfLeading(const CDC& dc)
{
    TEXTMETRICA metrics{};
    dc.GetTextMetrics(&metrics);
    return (metrics.tmInternalLeading + metrics.tmExternalLeading) / 2;
}

CString WindowTextOf(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

CString WithoutPrefixes(const char* text)
{
    CString shown;
    for (; *text; ++text)
    {
        // "Save && E&xit" becomes "Save & Exit". An & at the very end is dropped, since text[1] is
        // then the closing zero.
        if (*text != '&')
            shown += *text;
        else if (text[1] == '&')
            shown += *++text;
    }
    return shown;
}

CRect RectInParent(const CWnd& window)
{
    CRect rect;
    window.GetWindowRect(rect);
    if (const CWnd* parent = window.GetParent())
        parent->ScreenToClient(rect);
    return rect;
}

COLORREF MixColours(COLORREF first, double firstWeight, COLORREF second, double secondWeight)
{
    // 200 x 0.9 + 200 x 0.5 = 280 is held at 255. There is no lower bound, so the weighted sum
    // must not be negative.
    const auto mix = [&](BYTE a, BYTE b) { return BYTE(std::min(a * firstWeight + b * secondWeight, 255.0)); };
    return RGB(mix(GetRValue(first), GetRValue(second)), mix(GetGValue(first), GetGValue(second)),
               mix(GetBValue(first), GetBValue(second)));
}

CSize PictureSize(HBITMAP bitmap, HICON icon)
{
    if (bitmap)
    {
        BITMAP description{};
        ::GetObjectA(bitmap, sizeof description, &description);
        return {description.bmWidth, description.bmHeight};
    }

    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return {};
    const qx::UniqueGdi<HBITMAP> colour(info.hbmColor), mask(info.hbmMask);
    if (colour)
        return PictureSize(colour.Get(), nullptr);
    // A monochrome icon keeps both of its planes in the mask.
    const CSize planes = PictureSize(mask.Get(), nullptr);
    // A mask of 32 x 64 means an icon of 32 x 32.
    return {planes.cx, planes.cy / 2};
}

void FillWithBrushOrColour(CDC& dc, const CRect& rect, HBRUSH brush, COLORREF colour)
{
    if (brush)
        ::FillRect(dc, rect, brush);
    else
        dc.FillSolidRect(rect, colour);
}

void DrawEmbossedText(CDC& dc, const CString& text, CRect rect, UINT format, int lightColour, int darkColour)
{
    // The light copy is drawn first, so the dark one lies on top. The caller must have set a
    // transparent background, or the second text's background would cover the first.
    CRect lower = rect + CPoint(1, 1);
    dc.SetTextColor(::GetSysColor(lightColour));
    dc.DrawText(text, lower, format);
    dc.SetTextColor(::GetSysColor(darkColour));
    dc.DrawText(text, rect, format);
}

bool MakeOwnerDrawn(CButton& button)
{
    // Read before the change, because the button type is a single value and BS_OWNERDRAW replaces
    // BS_DEFPUSHBUTTON.
    const bool wasDefault = (button.GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    button.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    return wasDefault;
}
