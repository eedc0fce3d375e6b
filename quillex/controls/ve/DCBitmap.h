#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// A memory DC that has a bitmap selected for as long as it lives.
class QUILLEX_API CDCBitmap : public CDC
{
public:
    // The bitmap stays the caller's, and may be null.
    CDCBitmap(HDC model, HBITMAP bitmap);
    CDCBitmap(HDC model, CBitmap* bitmap);
    // A back buffer for an area of the target, drawn on in the target's coordinates. It reaches the target once: at
    // the first SetBitmap, or else at its end.
    CDCBitmap(HDC target, CRect area);
    ~CDCBitmap() override;

    void SetBitmap(HBITMAP bitmap);

private:
    HDC m_hTarget = nullptr;
    CRect m_area;
    qx::UniqueGdi<HBITMAP> m_ownBitmap;
    HBITMAP m_hPreviousBitmap = nullptr;
};
