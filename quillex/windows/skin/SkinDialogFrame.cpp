// What a skinned dialog does in place of the system's frame: its shape, moving and sizing.
#include "SkinDialog.h"

#include <quillex/imaging/DCHelpers.h>
#include <quillex/imaging/PixelView.h>

#include <climits>

namespace
{

using Item = CSkinDialogItem;

// The lowest value of the shape mask that belongs to the window.
constexpr BYTE kLeastOpaque = 128;
// In milliseconds.
constexpr DWORD kSizingRebuildInterval = 300;
constexpr int kUnlimited = INT_MAX;

std::vector<RECT> OpaqueRuns(const qx::PixelView& mask)
{
    const auto isOpaque = [](BYTE level) { return level >= kLeastOpaque; };
    std::vector<RECT> runs;
    for (int y = 0; y < mask.height; ++y)
    {
        const BYTE *const row = mask.At(0, y), *const rowEnd = row + mask.width;
        for (const BYTE *start, *end = row; (start = std::find_if(end, rowEnd, isOpaque)) != rowEnd;)
        {
            end = std::find_if_not(start, rowEnd, isOpaque);
            runs.push_back({start - row, y, end - row, y + 1});
        }
    }
    return runs;
}

// None when the mask leaves nothing out.
qx::UniqueGdi<HRGN> RegionOf(const CDib& mask)
{
    if (mask.GetBitCount() != 8)
        return {};
    const std::vector<RECT> runs = OpaqueRuns(qx::PixelView(&mask));
    const auto isWholeRow = [&](const CRect& run) { return run.Width() == mask.GetWidth(); };
    if (std::ranges::count_if(runs, isWholeRow) == mask.GetHeight())
        return {};

    std::vector<BYTE> block(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto* const header = reinterpret_cast<RGNDATAHEADER*>(block.data());
    *header = {sizeof *header, RDH_RECTANGLES, DWORD(runs.size()), 0, mask.GetRect()};
    std::ranges::copy(runs, reinterpret_cast<RECT*>(header + 1));
    return qx::UniqueGdi<HRGN>(::ExtCreateRegion(nullptr, block.size(), reinterpret_cast<RGNDATA*>(header)));
}

// The smallest band may shrink to nothing.
int LeastExtent(int picture, const std::vector<CRect>& bands, int (CRect::*extent)() const)
{
    return bands.empty() ? picture : picture - std::max((std::ranges::min(bands, {}, extent).*extent)(), 0);
}

int GreatestExtent(int picture, const std::vector<CRect>& bands)
{
    return bands.empty() && picture > 0 ? picture : kUnlimited;
}

} // namespace

void CSkinDialog::UpdateTransparency()
{
    if (!m_bAlphaShape)
        return;
    qx::UniqueGdi<HRGN> region = RegionOf(m_dibShape);
    if (SetWindowRgn(region.Get(), bool(region)))
        region.Release();
}

void CSkinDialog::OnNcCalcSize(BOOL calculateValidRects, NCCALCSIZE_PARAMS* parameters)
{
    if (m_bStandardLook)
        CDialog::OnNcCalcSize(calculateValidRects, parameters);
}

void CSkinDialog::OnNcPaint()
{
    if (m_bStandardLook)
        CDialog::OnNcPaint();
}

LRESULT CSkinDialog::OnNcHitTest(CPoint point)
{
    if (m_bStandardLook)
        return CDialog::OnNcHitTest(point);
    ScreenToClient(&point);
    const Item* const item = FindItem(GetItemFromPoint(point, false));
    if (!item)
        return m_bDragAnywhere ? HTCAPTION : HTCLIENT;
    if (item->m_nType == Item::kSizeGrip && !m_bNoSizeGrip)
        return HTBOTTOMRIGHT;
    return item->m_nType == Item::kCaption ? HTCAPTION : HTCLIENT;
}

void CSkinDialog::GetMinMaxInfo(MINMAXINFO* info)
{
    const CSize picture = PictureSize(m_nBackgroundItem);
    *info = {.ptMaxSize = {GreatestExtent(picture.cx, m_arrHorzBands), GreatestExtent(picture.cy, m_arrVertBands)},
             .ptMinTrackSize = {LeastExtent(picture.cx, m_arrHorzBands, &CRect::Width),
                                LeastExtent(picture.cy, m_arrVertBands, &CRect::Height)},
             .ptMaxTrackSize = {kUnlimited, kUnlimited}};
}

void CSkinDialog::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (!m_bStandardLook)
        GetMinMaxInfo(info);
    CDialog::OnGetMinMaxInfo(info);
}

bool CSkinDialog::EnforceSizeLimits(CSize size)
{
    MINMAXINFO limits;
    GetMinMaxInfo(&limits);
    const CSize allowed(std::clamp(size.cx, limits.ptMinTrackSize.x, limits.ptMaxSize.x),
                        std::clamp(size.cy, limits.ptMinTrackSize.y, limits.ptMaxSize.y));
    if (allowed == size)
        return false;
    SetWindowPos(&CWnd::wndTop, 0, 0, allowed.cx, allowed.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void CSkinDialog::OnSize(UINT type, int width, int height)
{
    // The size of a minimised window is not the skin's to choose.
    if (m_bStandardLook || type == SIZE_MINIMIZED)
        return CDialog::OnSize(type, width, height);
    // The corrected size comes in a message of its own.
    if (!m_bSizing && EnforceSizeLimits({width, height}))
        return;

    CDialog::OnSize(type, width, height);
    if (!m_bSizing && m_bInitialized)
    {
        CreateBackground(true);
        UpdateTooltips();
        UpdateTransparency();
    }
    Invalidate(FALSE);
}

LRESULT CSkinDialog::OnEnterSizeMove(WPARAM, LPARAM)
{
    m_bSizing = true;
    m_rcSizing.SetRectEmpty();
    return 0;
}

LRESULT CSkinDialog::OnExitSizeMove(WPARAM, LPARAM)
{
    m_bSizing = false;
    const CWindowRect window(this);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(window.Width(), window.Height()));
    return 0;
}

void CSkinDialog::RebuildWhileSizing()
{
    if (::GetTickCount() - m_dwLastBackground <= kSizingRebuildInterval)
        return;
    CreateBackground(true);
    Invalidate(FALSE);
    UpdateTransparency();
}

void CSkinDialog::PaintSizingRect(CDC* dc)
{
    const CSavedDC saved(dc);
    dc->SetROP2(R2_NOT);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(m_rcSizing);
    GetClientRect(m_rcSizing);
    dc->Rectangle(m_rcSizing);
}
