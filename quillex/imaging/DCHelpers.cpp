#include "DCHelpers.h"

#include <optional>

namespace
{

constexpr int kNothingSaved = -1;

void RestoreOnce(CDC* dc, int& savedState)
{
    if (savedState != kNothingSaved)
        dc->RestoreDC(std::exchange(savedState, kNothingSaved));
}

CSize SizeOf(const CBitmap& bitmap)
{
    BITMAP description{};
    bitmap.GetBitmap(&description);
    return {description.bmWidth, description.bmHeight};
}

// Calls blit with a memory DC that holds the bitmap.
template <class Blit>
void WithSourceDC(const CBitmap& bitmap, const CDC& target, Blit blit)
{
    CDC source;
    source.CreateCompatibleDC(&target);
    const qx::ScopedSelect selected(source, bitmap.m_hObject);
    source.SetMapMode(target.GetMapMode());
    blit(source.m_hDC);
}

} // namespace

CSavedDC::CSavedDC(CDC* dc) : m_pDC(dc), m_nSavedState(dc ? dc->SaveDC() : kNothingSaved) {}

CSavedDC::~CSavedDC()
{
    Restore();
}

void CSavedDC::Restore()
{
    RestoreOnce(m_pDC, m_nSavedState);
}

CMemDC::CMemDC(CDC* target, CRect rect, BOOL fill, COLORREF colour) : m_pTarget(target), m_rect(rect)
{
    CreateCompatibleDC(target);
    m_nSavedState = SaveDC();
    m_bitmap.CreateCompatibleBitmap(target, rect.Width(), rect.Height());
    SelectObject(m_bitmap.m_hObject);
    if (fill)
    {
        const CPen pen(PS_SOLID, 0, colour);
        const CBrush brush(colour);
        const qx::ScopedSelect selectedPen(m_hDC, pen.m_hObject), selectedBrush(m_hDC, brush.m_hObject);
        Rectangle(0, 0, rect.Width(), rect.Height());
    }
}

CMemDC::~CMemDC()
{
    RestoreSavedState();
}

BOOL CMemDC::BlitToTarget()
{
    return m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, 0, 0, SRCCOPY);
}

void CMemDC::RestoreSavedState()
{
    RestoreOnce(this, m_nSavedState);
}

CBitmapDC::CBitmapDC(int width, int height, CDC* model, COLORREF background) : m_pBitmap(std::make_unique<CBitmap>())
{
    std::optional<CWindowDC> screen;
    if (!model)
        model = &screen.emplace(nullptr);
    m_pBitmap->CreateCompatibleBitmap(model, width, height);
    CreateCompatibleDC(model);
    m_hPreviousBitmap = SelectObject(m_pBitmap->m_hObject);
    SetMapMode(model->GetMapMode());
    FillSolidRect(0, 0, width, height, background);
}

CBitmapDC::~CBitmapDC()
{
    delete Close();
}

CBitmap* CBitmapDC::Close()
{
    if (m_pBitmap)
        SelectObject(m_hPreviousBitmap);
    return m_pBitmap.release();
}

CClientRect::CClientRect(const CWnd* window)
{
    ::GetClientRect(window->GetSafeHwnd(), this);
}

CWindowRect::CWindowRect(const CWnd* window)
{
    ::GetWindowRect(window->GetSafeHwnd(), this);
}

void DrawBitmap(const CBitmap* bitmap, const CDC* dc, const CPoint& point)
{
    const CSize size = SizeOf(*bitmap);
    WithSourceDC(*bitmap, *dc,
                 [&](HDC source) { ::BitBlt(*dc, point.x, point.y, size.cx, size.cy, source, 0, 0, SRCCOPY); });
}

void DrawBitmap(const CBitmap* bitmap, const CDC* dc, const CRect& rect, bool stretch)
{
    const CSize size = SizeOf(*bitmap);
    if (!stretch)
        return DrawBitmap(
            bitmap, dc, CPoint(rect.left + rect.Width() / 2 - size.cx / 2, rect.top + rect.Height() / 2 - size.cy / 2));

    ::SetStretchBltMode(*dc, HALFTONE);
    WithSourceDC(*bitmap, *dc, [&](HDC source) {
        ::StretchBlt(*dc, rect.left, rect.top, rect.Width(), rect.Height(), source, 0, 0, size.cx, size.cy, SRCCOPY);
    });
}
