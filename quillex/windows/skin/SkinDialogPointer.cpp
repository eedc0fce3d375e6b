// What the pointer does to the items of a skinned dialog. A notification may destroy the dialog, and this object with
// it, so it is the last thing that a step does.
#include "SkinDialog.h"

#include "WindowWatch.h"

namespace
{

using Item = CSkinDialogItem;

bool IsOfType(const Item* item, int type)
{
    return item && item->m_nType == type;
}

bool ReactsToHover(const Item* item)
{
    return (IsOfType(item, Item::kButton) || IsOfType(item, Item::kCheckBox)) && item->m_nState != Item::kDisabled;
}

// A held pointer shows the item as pressed while inside and as highlighted once dragged off.
// Without a hold, leaving it gives a check box back its m_nCheck, so a ticked box looks ticked
// again, and other items kNormal.
int TrackedState(const Item& item, CPoint point, bool held)
{
    if (item.m_rect.PtInRect(point))
        return held ? Item::kSelected : Item::kHigh;
    if (held)
        return Item::kHigh;
    return item.m_nType == Item::kCheckBox ? item.m_nCheck : Item::kNormal;
}

} // namespace

// With a hint up, only the cursor follows the pointer. Otherwise the old hot item is updated
// first, while its id is still known, and then the item under the pointer becomes hot.
void CSkinDialog::TrackPointer(CPoint point)
{
    if (m_bHintShown)
        return SetLinkCursor(HintLinkAt(point) >= 0);

    if (Item* const tracked = FindItem(m_nHotItem); ReactsToHover(tracked))
        ShowState(*tracked, TrackedState(*tracked, point, m_bPressed));
    // While m_bPressed is set the hot item stays the pressed one, so dragging off it and back
    // shows it pressed again.
    if (!m_bPressed)
        EnterItem(GetItemFromPoint(point, true));

    Item* const hot = FindItem(m_nHotItem);
    ::SetCursor(::LoadCursor(nullptr, IsOfType(hot, Item::kSizeGrip) ? IDC_SIZENWSE : IDC_ARROW));
    if (m_bPressed && IsOfType(hot, Item::kSlider))
        hot->ProcessSliderMove(point, m_nHotItem);
}

void CSkinDialog::EnterItem(int id)
{
    m_nHotItem = id;
    Item* const item = FindItem(id);
    if (!ReactsToHover(item))
        return;
    m_setActivated.insert(id);
    // Notes the tick before the highlight covers it. A state of kHigh is not noted, or leaving the
    // box would restore the highlight in place of the tick.
    if (item->m_nType == Item::kCheckBox && item->m_nState != Item::kHigh)
        item->m_nCheck = item->m_nState;
    ShowState(*item, Item::kHigh);
}

// Drops from m_setActivated the ids that no longer exist and the items that the pointer has left.
// The latter first go back to m_nCheck, provided that the background has a picture.
void CSkinDialog::CheckActivatedItems(CPoint point)
{
    const bool hasFace = PictureSize(m_nBackgroundItem) != CSize();
    std::erase_if(m_setActivated, [&](int id) {
        const Item* const item = FindItem(id);
        if (item && item->m_rect.PtInRect(point))
            return false;
        if (item && hasFace)
            SetItemState(id, item->m_nCheck);
        return true;
    });
}

void CSkinDialog::PressItem(CPoint point)
{
    m_nHotItem = GetItemFromPoint(point, true);
    Item* const item = FindItem(m_nHotItem);
    if (IsOfType(item, Item::kButton))
    {
        m_bPressed = true;
        SetCapture();
        TrackPointer(point);
    }
    else if (IsOfType(item, Item::kCheckBox))
        PressCheckBox(m_nHotItem, *item);
    else if (IsOfType(item, Item::kSlider))
        item->ProcessSliderClick(point, m_nHotItem);
}

// A radio box that is already selected ignores the press and reports no click. In a group of 3, 4
// and 5, pressing 4 selects it and clears the others; a box without a group toggles.
void CSkinDialog::PressCheckBox(int id, CSkinDialogItem& box)
{
    const bool isRadio = !box.m_arrRadioGroup.empty();
    if (box.m_nCheck == Item::kNormal)
    {
        SetItemState(id, Item::kSelected);
        for (const int member : box.m_arrRadioGroup)
            if (member != id)
                SetItemState(member, Item::kNormal);
    }
    else if (isRadio)
        return;
    else if (box.m_nCheck == Item::kSelected)
        SetItemState(id, Item::kNormal);
    box.ProcessClick(id);
}

void CSkinDialog::ReleaseItem(CPoint point)
{
    ::ReleaseCapture();
    // Whatever has become of the item that was pressed.
    m_bPressed = false;
    // Copied because TrackPointer, with m_bPressed now cleared, may make another item hot. The
    // click counts when the release lands on this same id.
    const int id = m_nHotItem;
    Item* const item = FindItem(id);
    if (!std::exchange(m_bMouseDown, false) || !IsOfType(item, Item::kButton))
        return;
    TrackPointer(point);
    if (GetItemFromPoint(point, true) == id)
        item->ProcessClick(id);
}

void CSkinDialog::OnMouseMove(UINT flags, CPoint point)
{
    const qx::WindowWatch watch(this);
    if (!m_bStandardLook)
        TrackPointer(point);
    // The watch is asked first, since m_bHintShown cannot be read from a destroyed object.
    if (watch.IsAlive() && !m_bHintShown)
        CDialog::OnMouseMove(flags, point);
}

LRESULT CSkinDialog::OnMouseLeave(WPARAM, LPARAM)
{
    if (!m_bStandardLook)
        TrackPointer({-1, -1});
    return 0;
}

void CSkinDialog::OnLButtonDown(UINT flags, CPoint point)
{
    const qx::WindowWatch watch(this);
    if (!m_bStandardLook)
    {
        m_bMouseDown = true;
        if (m_bHintShown)
            return PressHint(point);
        PressItem(point);
    }
    if (watch.IsAlive())
        CDialog::OnLButtonDown(flags, point);
}

void CSkinDialog::OnLButtonUp(UINT flags, CPoint point)
{
    const qx::WindowWatch watch(this);
    // A hint keeps the capture, and no click reaches the items under it.
    if (m_bHintShown)
        m_bMouseDown = false;
    else if (!m_bStandardLook)
    {
        // Read before ReleaseItem, which clears m_bMouseDown and may change the hot item.
        const bool endsSliding = m_bMouseDown && IsOfType(FindItem(m_nHotItem), Item::kSlider);
        ReleaseItem(point);
        if (endsSliding)
            return;
    }
    if (watch.IsAlive())
        CDialog::OnLButtonUp(flags, point);
}
