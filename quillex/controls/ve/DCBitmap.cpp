#include "DCBitmap.h"

CDCBitmap::CDCBitmap(HDC model, HBITMAP bitmap)
{
    Attach(::CreateCompatibleDC(model));
    if (bitmap)
        m_hPreviousBitmap = static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap));
}

CDCBitmap::CDCBitmap(HDC model, CBitmap* bitmap) : CDCBitmap(model, static_cast<HBITMAP>(bitmap->GetSafeHandle())) {}

CDCBitmap::CDCBitmap(HDC target, CRect area)
    : m_hTarget(target), m_area(area), m_ownBitmap(::CreateCompatibleBitmap(target, area.Width(), area.Height()))
{
    Attach(::CreateCompatibleDC(target));
    m_hPreviousBitmap = static_cast<HBITMAP>(::SelectObject(m_hDC, m_ownBitmap.Get()));
    SetWindowOrg(area.left, area.top);
}

CDCBitmap::~CDCBitmap()
{
    SetBitmap(m_hPreviousBitmap);
}

void CDCBitmap::SetBitmap(HBITMAP bitmap)
{
    if (m_ownBitmap)
    {
        ::BitBlt(m_hTarget, m_area.left, m_area.top, m_area.Width(), m_area.Height(), m_hDC, m_area.left, m_area.top,
                 SRCCOPY);
        // A bitmap that is still selected could not be deleted.
        ::SelectObject(m_hDC, m_hPreviousBitmap);
        m_ownBitmap.Reset();
    }
    if (bitmap)
        ::SelectObject(m_hDC, bitmap);
}
