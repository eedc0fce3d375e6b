// Small helpers around device contexts. They belong to the thread that owns the DC.
#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// Restores a DC's state at the end of a scope. The DC may be null.
class QUILLEX_API CSavedDC
{
public:
    explicit CSavedDC(CDC* dc);
    CSavedDC(const CSavedDC&) = delete;
    CSavedDC& operator=(const CSavedDC&) = delete;
    ~CSavedDC();

    // Restores it now instead.
    void Restore();

private:
    CDC* m_pDC;
    int m_nSavedState;
};

// An off-screen stand-in for a rectangle of the target, with its origin at that rectangle's top-left corner.
// Nothing reaches the target until BlitToTarget.
class QUILLEX_API CMemDC : public CDC
{
public:
    CMemDC(CDC* target, CRect rect, BOOL fill = FALSE, COLORREF colour = 0);
    ~CMemDC() override;

    BOOL BlitToTarget();
    // Takes the bitmap, and whatever else has been selected, out of the DC.
    void RestoreSavedState();

private:
    CDC* m_pTarget;
    CRect m_rect;
    CBitmap m_bitmap;
    int m_nSavedState;
};

// A memory DC with a bitmap of its own, compatible with the model or else the screen.
class QUILLEX_API CBitmapDC : public CDC
{
public:
    CBitmapDC(int width, int height, CDC* model = nullptr, COLORREF background = RGB(255, 255, 255));
    ~CBitmapDC() override;

    // Hands the bitmap to the caller, who deletes it; null the second time.
    CBitmap* Close();

private:
    std::unique_ptr<CBitmap> m_pBitmap;
    HGDIOBJ m_hPreviousBitmap;
};

class QUILLEX_API CClientRect : public CRect
{
public:
    explicit CClientRect(const CWnd* window);
};

// In screen coordinates.
class QUILLEX_API CWindowRect : public CRect
{
public:
    explicit CWindowRect(const CWnd* window);
};

QUILLEX_API void DrawBitmap(const CBitmap* bitmap, const CDC* dc, const CPoint& point);
// Stretched over the rectangle, or centred in it.
QUILLEX_API void DrawBitmap(const CBitmap* bitmap, const CDC* dc, const CRect& rect, bool stretch);
