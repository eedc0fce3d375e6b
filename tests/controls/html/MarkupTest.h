#pragma once

#include <quillex/controls/html/PPHtmlDrawer.h>
#include <quillex/imaging/DCHelpers.h>
#include <support/Support.h>

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);
constexpr DWORD kStrip = 4, kHalfRedIcon = 5;

// The smallest rectangle around the pixels of a colour.
inline CRect BoundsOf(const CDib& picture, COLORREF colour)
{
    CRect bounds;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            if (picture.GetPixel(x, y) == colour)
                bounds |= CRect(x, y, x + 1, y + 1);
    return bounds;
}

// A host's drawer, with a white page of its own.
struct Markup : testing::Test, CPPHtmlDrawer
{
    CSize Measure(const CString& markup)
    {
        CSize size;
        PrepareOutput(dc, markup, &size);
        return size;
    }

    // What the markup needs, without the spare pixel.
    CSize Extent(const CString& markup) { return Measure(markup) - CSize(1, 1); }

    CDib Redraw(CSize size)
    {
        dc.FillSolidRect(page, kWhite);
        DrawPreparedOutput(dc, CRect(CPoint(), size));
        return test::CaptureDC(dc, CRect(CPoint(), size + CSize(8, 8)) & page);
    }

    CDib Render(const CString& markup, int width = 0)
    {
        const CSize size = Measure(markup);
        return Redraw({width ? width : size.cx, size.cy});
    }

    // Where the pieces of links were drawn.
    std::vector<CRect> Areas() const
    {
        std::vector<CRect> areas;
        for (const HyperlinkArea& area : m_arrLinks)
            areas.emplace_back(area.left, area.top, area.right, area.bottom);
        return areas;
    }

    const CRect page{0, 0, 640, 800};
    CBitmapDC dc{page.right, page.bottom};
};
