#include "DibButton.h"

#include <quillex/foundation/Shell.h>
#include <quillex/imaging/ImageFiles.h>
#include <quillex/imaging/ImageLists.h>

#include <memory>

namespace
{

constexpr UINT kHoverCheckMs = 100;
constexpr int kNoTimer = -1;
constexpr const char* kPngType = "PNG";

struct StatePictures
{
    int colour;
    int alpha;
};

StatePictures PicturesFor(UINT itemState, bool hover)
{
    if (itemState & ODS_SELECTED)
        return {CDibButton::kPressed, CDibButton::kPressedAlpha};
    if (hover)
        return {CDibButton::kHot, CDibButton::kHotAlpha};
    return {CDibButton::kNormal, CDibButton::kNormalAlpha};
}

void CopyBackground(CDib& canvas, const CDib& background, CPoint origin)
{
    CRect source(origin, CSize(canvas.GetWidth(), canvas.GetHeight()));
    source &= background.GetRect();
    if (source.IsRectEmpty())
        return;
    const CRect target(CPoint(0, 0), source.Size());
    canvas.StretchCopy(&background, &source, &target);
}

// Centred, and clipped to the canvas on every side.
void CopyCentred(CDib& canvas, const CDib& picture, const CDib* alpha)
{
    const CSize size(picture.GetWidth(), picture.GetHeight());
    const CPoint at((canvas.GetWidth() - size.cx) / 2, (canvas.GetHeight() - size.cy) / 2);
    CRect target = CRect(at, size) & canvas.GetRect();
    if (target.IsRectEmpty())
        return;
    const CRect source(CPoint(target.left - at.x, target.top - at.y), target.Size());
    canvas.StretchCopy(&picture, &source, &target, alpha);
}

} // namespace

BEGIN_MESSAGE_MAP(CDibButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CDibButton::CDibButton() = default;

CDibButton::~CDibButton() = default;

void CDibButton::SetButtonInfo(const DibButtonInfo& info, bool png)
{
    m_info = info;
    m_bPng = png;
    m_bLoaded = false;
}

bool CDibButton::LoadBitmaps(bool force)
{
    if (!m_bLoaded || force)
        LoadSlots();
    return m_bLoaded;
}

void CDibButton::LoadSlots()
{
    for (CDib& slot : m_dibs)
        slot.Free();
    const UINT ids[kSlots] = {m_info.m_nNormalId,   m_info.m_nNormalAlphaId, m_info.m_nHotId,
                              m_info.m_nHotAlphaId, m_info.m_nPressedId,     m_info.m_nPressedAlphaId};
    for (int slot = 0; slot < kSlots; ++slot)
    {
        const bool alphaSlot = slot % 2 == 1;
        if (ids[slot] == DibButtonInfo::kNone)
            continue;
        if (!m_bPng)
            m_dibs[slot].LoadBitmap(ids[slot]);
        // A PNG brings its alpha into the slot after its own; an alpha id of its own would fill a colour slot, or
        // lie past the last one.
        else if (!alphaSlot)
            LoadDibFromResource(&m_dibs[slot], &m_dibs[slot + 1], int(ids[slot]), kPngType, nullptr);
    }
    for (const int slot : {kNormal, kHot, kPressed})
    {
        CDib& colour = m_dibs[slot];
        if (m_info.m_bApplySystemColors)
            colour.ApplySystemColors();
        // The canvas has 24 bits, and a copy does not change depth.
        else if (colour.GetBits() && colour.GetBitCount() < 24)
            colour.ConvertTo24Bit(colour, false);
    }
    m_bLoaded = true;
}

void CDibButton::PreSubclassWindow()
{
    // While the window is being created the control ignores its messages, so the style is also written directly.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    SetButtonStyle(BS_OWNERDRAW, TRUE);
    CButton::PreSubclassWindow();
}

void CDibButton::DrawItem(DRAWITEMSTRUCT* item)
{
    const CRect rect(item->rcItem);
    CDib canvas;
    if (!canvas.Create(24, rect.Width(), rect.Height()))
        return;
    LoadBitmaps(false);
    if (m_pDibBackground)
        CopyBackground(canvas, *m_pDibBackground, m_rcBackground.TopLeft());

    const StatePictures state = PicturesFor(item->itemState, m_bHover);
    const CDib* colour = m_dibs[state.colour].GetBits() ? &m_dibs[state.colour] : &m_dibs[kNormal];
    const CDib* alpha = m_dibs[state.alpha].GetBits() ? &m_dibs[state.alpha] : &m_dibs[kNormalAlpha];
    // An alpha picture is read at the colour picture's coordinates, so a smaller one cannot be used.
    if (!alpha->GetBits() || alpha->GetWidth() < colour->GetWidth() || alpha->GetHeight() < colour->GetHeight())
        alpha = nullptr;
    if (colour->GetBits())
        CopyCentred(canvas, *colour, alpha);

    canvas.Paint(CDC::FromHandle(item->hDC), rect.left, rect.top);
}

void CDibButton::OnMouseMove(UINT, CPoint)
{
    if (!m_bHover)
    {
        m_bHover = true;
        Invalidate(FALSE);
        if (m_nHoverTimer == kNoTimer)
        {
            const UINT_PTR timer = SetTimerFreeId(this, kHoverCheckMs);
            m_nHoverTimer = timer ? int(timer) : kNoTimer;
        }
    }
    Default();
}

void CDibButton::OnTimer(UINT_PTR id)
{
    if (m_nHoverTimer != kNoTimer && id == UINT_PTR(m_nHoverTimer))
    {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect window;
        GetWindowRect(&window);
        m_bHover = window.PtInRect(cursor) != FALSE;
        if (!m_bHover)
        {
            KillHoverTimer();
            Invalidate(FALSE);
        }
    }
    Default();
}

void CDibButton::OnDestroy()
{
    CButton::OnDestroy();
    KillHoverTimer();
}

void CDibButton::KillHoverTimer()
{
    if (m_nHoverTimer != kNoTimer)
        KillTimer(UINT_PTR(std::exchange(m_nHoverTimer, kNoTimer)));
}

CButtonBitmapImageList::CButtonBitmapImageList() = default;

CButtonBitmapImageList::~CButtonBitmapImageList()
{
    for (CImageList* list : m_lists)
        delete list;
    m_lists.RemoveAll();
}

bool CButtonBitmapImageList::SetButtonBitmap(int pngId, CWnd* button, bool keepText)
{
    auto list = std::make_unique<CImageList>();
    if (!SetButtonBitmapFromPNG(*list, pngId, button, keepText))
        return false;
    m_lists.Add(list.release());
    return true;
}
