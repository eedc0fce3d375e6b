// The faces of a skinned dialog at the window's size: the skin's pictures, stretched within their resize bands.
#include "SkinDialog.h"

#include <quillex/imaging/DCHelpers.h>

#include <algorithm>

namespace
{

using Item = CSkinDialogItem;
using Items = std::map<int, Item>;
using Bands = std::vector<CRect>;

// The edges of a rectangle along the direction in which bands stretch, and across it.
struct Direction
{
    LONG RECT::*start, RECT::*end, RECT::*sideStart, RECT::*sideEnd;

    CRect Between(CRect band, int from, int to) const
    {
        band.*start = from;
        band.*end = to;
        return band;
    }

    int Extent(const CDib& picture) const { return picture.GetRect().*end; }

    void ShiftEdgesFrom(int line, int distance, CRect& rect) const
    {
        for (const auto edge : {start, end})
            if (rect.*edge >= line)
                rect.*edge += distance;
    }
};

constexpr Direction kDown{&RECT::top, &RECT::bottom, &RECT::left, &RECT::right};
constexpr Direction kAcross{&RECT::left, &RECT::right, &RECT::top, &RECT::bottom};

// The two pictures differ in size along the direction only. Every band takes up the whole difference.
void StretchAlong(const Direction& way, const Bands& bands, bool fillBands, const CDib& source, CDib& target)
{
    if (bands.empty())
        target.StretchCopy(&source, source.GetRect(), target.GetRect());

    const int extent = way.Extent(source), growth = way.Extent(target) - extent;
    for (const CRect& band : bands)
    {
        const int start = band.*way.start, end = band.*way.end;
        const CRect before = way.Between(band, 0, start);
        target.StretchCopy(&source, before, before);
        target.StretchCopy(&source, way.Between(band, end, extent), way.Between(band, end + growth, extent + growth));
        if (fillBands)
            target.StretchCopy(&source, band, way.Between(band, start, end + growth));
    }
}

void MoveItemsAlong(const Direction& way, const Bands& bands, int growth, Items& items)
{
    for (const CRect& band : bands)
        for (auto& [id, item] : items)
            if (item.m_rect.*way.sideStart >= band.*way.sideStart && item.m_rect.*way.sideEnd <= band.*way.sideEnd)
                way.ShiftEdgesFrom(band.*way.start, growth, item.m_rect);
}

// Where the horizontal bands lie once the picture has its new height. Vertical bands stand side by side, so an edge
// moves once however many of them reach it.
Bands AfterVerticalStretch(Bands horizontal, const Bands& vertical, int growth)
{
    if (!vertical.empty())
        for (CRect& band : horizontal)
            kDown.ShiftEdgesFrom(std::ranges::min(vertical, {}, &RECT::top).top, growth, band);
    return horizontal;
}

// The colours of a palette picture cannot be stretched.
CDib WithColourBytes(const CDib& picture)
{
    CDib converted;
    converted.ConvertTo24Bit(picture, false);
    return converted;
}

int FirstOfType(const Items& items, int type)
{
    const auto found = std::ranges::find_if(items, [=](const auto& entry) { return entry.second.m_nType == type; });
    return found != items.end() ? found->first : CSkinDialog::kNoItem;
}

// A face exists only while its picture does.
void SizeFace(const CDib& picture, WORD bitCount, CSize size, CDib& face)
{
    face.Free();
    if (picture.GetBits())
        face.Create(bitCount, size.cx, size.cy);
}

} // namespace

void CSkinDialog::CreateResizedStates()
{
    if (m_nBackgroundItem == kNoItem)
        m_nBackgroundItem = FirstOfType(m_items, Item::kBackground);
    Item* const background = FindItem(m_nBackgroundItem);
    if (!background)
        return;
    if (!m_arrAlternateIds.empty() && m_nAlternateItem == kNoItem)
        m_nAlternateItem = FirstOfType(m_items, Item::kAlternateBackground);
    Item* const alternate = FindItem(m_nAlternateItem);

    const CSize size = CClientRect(this).Size();
    for (int state = 0; state < Item::kStateCount; ++state)
    {
        CDib& picture = background->m_dibStates[state];
        SizeFace(picture, 24, size, m_dibFaces[state]);
        // The other faces are seen only within items.
        const bool isNormal = state == Item::kNormal;
        if (isNormal || picture.GetBits())
            ScaleDib(&picture, &m_dibFaces[state], isNormal, isNormal,
                     alternate ? &alternate->m_dibStates[state] : nullptr);
    }

    m_dibShape.Free();
    Item* const alpha = m_bAlphaShape ? FindItem(m_nAlphaItem) : nullptr;
    if (alpha && alpha->m_dibStates[0].GetBitCount() == 8)
    {
        SizeFace(alpha->m_dibStates[0], 8, size, m_dibShape);
        ScaleDib(&alpha->m_dibStates[0], &m_dibShape, true, true, nullptr);
    }
    PaintAddedButtons();
}

void CSkinDialog::PaintAddedButtons()
{
    for (const ButtonRecord& record : m_arrButtons)
    {
        const Item* const button = FindItem(record.id);
        for (int state = 0; button && state < std::min<int>(record.pictures.size(), Item::kStateCount); ++state)
        {
            const CDib picture = WithColourBytes(record.pictures[state]);
            m_dibFaces[state].StretchCopy(&picture, picture.GetRect(), button->m_rect);
        }
    }
}

void CSkinDialog::ScaleDib(CDib* source, CDib* target, bool stretchBands, bool moveItems, CDib* alternate)
{
    if (!source || !target)
        return;
    CDib picture = target->GetBitCount() > 8 ? WithColourBytes(*source) : *source;
    if (alternate)
        for (const int id : m_arrAlternateIds)
            if (const Item* const item = FindItem(id))
                picture.StretchCopy(alternate, item->m_rcSkin, item->m_rcSkin);
    if (moveItems)
        for (auto& [id, item] : m_items)
            item.m_rect = item.m_rcSkin;

    const bool hasBands = !m_arrVertBands.empty() || !m_arrHorzBands.empty();
    if (!hasBands)
        target->Swap(picture);
    else if (picture.GetBits() && target->GetBits())
    {
        const CSize growth = target->GetRect().Size() - picture.GetRect().Size();
        const Bands horizontal = AfterVerticalStretch(m_arrHorzBands, m_arrVertBands, growth.cy);
        CDib atFullHeight;
        atFullHeight.Create(picture.GetBitCount(), picture.GetWidth(), target->GetHeight());
        StretchAlong(kDown, m_arrVertBands, stretchBands, picture, atFullHeight);
        StretchAlong(kAcross, horizontal, stretchBands, atFullHeight, *target);
        if (moveItems)
        {
            MoveItemsAlong(kDown, m_arrVertBands, growth.cy, m_items);
            MoveItemsAlong(kAcross, horizontal, growth.cx, m_items);
        }
    }
    if (moveItems || !hasBands)
        RepositionControls();
}

void CSkinDialog::RepositionControls()
{
    for (const auto& [id, item] : m_items)
        if (item.m_nType == Item::kControl && ::IsWindow(item.m_pControl->GetSafeHwnd()))
            item.m_pControl->MoveWindow(item.m_rect);
}

void CSkinDialog::SetAlternateBackground(int id, bool on)
{
    const bool wasOn = std::ranges::count(m_arrAlternateIds, id) > 0;
    if (on == wasOn)
        return;
    if (on)
        m_arrAlternateIds.push_back(id);
    else
        std::erase(m_arrAlternateIds, id);
    CreateResizedStates();
    if (const Item* const item = FindItem(id))
        RefreshRect(item->m_rect);
}
