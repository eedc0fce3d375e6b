// The tags <bmp>, <icon> and <ilst>. Nothing is cached: a picture lives while its tag is handled.
#include "HtmlInternals.h"

using namespace qx::html;

// Either a cell of a bitmap or an icon; with neither, the tag takes no room.
struct CPPHtmlDrawer::Picture
{
    // Points either to ownedBitmap or to a handle given in the markup, which is borrowed and never
    // deleted here. The drawing code reads only this raw handle.
    HBITMAP bitmap = nullptr;
    // Matters only for a strip; a plain bitmap is its own single cell 0.
    int cell = 0;
    // The whole bitmap for a plain picture, one cell of it for a strip. It is the source size,
    // while size below is the target size.
    CSize cellSize;
    HICON icon = nullptr;
    // As it is drawn.
    CSize size;
    // Empty when the markup gave a handle.
    qx::UniqueGdi<HBITMAP> ownedBitmap;
    qx::UniqueIcon ownedIcon;
};

namespace
{

// DrawPicture clears these bits for a disabled control before it sets the monochrome effect; bits
// above them survive.
constexpr UINT kColourEffects = 0x00FF;

// Attributes that are read as plain lengths, each with the member that takes the number. Width and
// height also need the percent flag, which AnalyseImageParam sets separately.
constexpr std::pair<const char*, int _STRUCT_IMAGE::*> kNumberAttributes[] = {
    {"index", &_STRUCT_IMAGE::nIndexImageList}, {"idres", &_STRUCT_IMAGE::nIdRes}, {"iddll", &_STRUCT_IMAGE::nIdDll},
    {"handle", &_STRUCT_IMAGE::nHandle},        {"cx", &_STRUCT_IMAGE::cx},        {"cy", &_STRUCT_IMAGE::cy},
    {"speed", &_STRUCT_IMAGE::nSpeed},          {"width", &_STRUCT_IMAGE::nWidth}, {"height", &_STRUCT_IMAGE::nHeight},
};

// A percentage refers to the natural size: 150 percent of a natural width of 32 gives 48. Other
// lengths are taken as they are, within the coordinate limit. A negative result becomes 0, which
// PlaceImage treats as invisible.
CSize AskedSize(const _STRUCT_IMAGE& img, CSize natural)
{
    return {std::max(img.bPercentWidth ? PercentOf(natural.cx, img.nWidth) : Bounded(img.nWidth), 0),
            std::max(img.bPercentHeight ? PercentOf(natural.cy, img.nHeight) : Bounded(img.nHeight), 0)};
}

// Decides whether an image list tag names its own strip or takes an icon from the drawer's list.
// The path of a DLL alone does not count as a source.
bool HasSource(const _STRUCT_IMAGE& img)
{
    return img.nIdRes || img.nIdDll || img.nHandle || !img.strSrcFile.IsEmpty();
}

// Cells are square unless both sides are given.
CSize CellSize(const _STRUCT_IMAGE& img, CSize strip)
{
    // A strip of 64 by 16 is thus read as four cells of 16 by 16.
    if (img.cx == 0 && img.cy == 0)
        return {std::min(strip.cx, strip.cy), std::min(strip.cx, strip.cy)};
    // One side given alone serves for both, so a cx of 20 means cells of 20 by 20.
    return {img.cx ? img.cx : img.cy, img.cy ? img.cy : img.cx};
}

} // namespace

// Fills img from the attributes of one tag; a member whose attribute is absent keeps the value it
// came with. "style" sets the hot style as well, so a "hotstyle" counts only when it is handled
// after it.
void CPPHtmlDrawer::AnalyseImageParam(const CString& attrs, _STRUCT_IMAGE& img) const
{
    for (const auto& [name, value] : ReadAttributes(attrs))
    {
        for (const auto& [attribute, number] : kNumberAttributes)
            if (name == attribute)
                img.*number = GetLengthUnit(value, img.*number);

        // The flag is decided anew with each width or height, so that it matches the number just
        // stored above.
        if (name == "width")
            img.bPercentWidth = IsPercentableValue(value);
        else if (name == "height")
            img.bPercentHeight = IsPercentableValue(value);
        else if (name == "file")
            img.strSrcFile = GetStyleString(value, img.strSrcFile);
        else if (name == "srcdll")
            img.strPathDll = GetStyleString(value, img.strPathDll);
        else if (name == "style")
            img.nHotStyles = img.nStyles = GetStyleImageShortForm(value);
        else if (name == "hotstyle")
            img.nHotStyles = GetStyleImageShortForm(value);
        else if (name == "mask")
        {
            // The transparent colour is not one that is drawn, so the disabled look does not replace its name.
            const auto named = m_mapColors.find(value);
            img.crMask = named == m_mapColors.end() ? GetStyleColor(value, img.crMask) : named->second;
            // The attribute's presence turns the mask on, even if its colour could not be read and
            // crMask kept its old value.
            img.bUseMask = TRUE;
        }
    }
}

BOOL CPPHtmlDrawer::IsImageWithShadow(const _STRUCT_IMAGE& img)
{
    // Looks at both styles, so that the room for the shadow is the same whether or not the link is
    // hovered, and hovering does not shift the text that follows.
    return ((img.nStyles | img.nHotStyles) & CPPDrawManager::IMAGE_ANY_SHADOW) != 0;
}

// The first source that is set wins, in the order resource, file, DLL, handle. The result is empty
// when the bitmap turns out to have no size.
CPPHtmlDrawer::Picture CPPHtmlDrawer::LoadBitmapPicture(const _STRUCT_IMAGE& img) const
{
    Picture picture;
    // Sets the raw handle and its owner together, so a loaded bitmap is freed with the Picture.
    const auto own = [&](HBITMAP bitmap) { picture.ownedBitmap.Reset(picture.bitmap = bitmap); };
    if (img.nIdRes)
        own(GetBitmapFromResources(img.nIdRes));
    else if (!img.strSrcFile.IsEmpty())
        own(GetBitmapFromFile(img.strSrcFile));
    else if (img.nIdDll)
        own(GetBitmapFromDll(img.nIdDll, img.strPathDll));
    else
        picture.bitmap = reinterpret_cast<HBITMAP>(img.nHandle);

    CPPDrawManager::GetSizeOfBitmap(picture.bitmap, &picture.cellSize);
    picture.size = AskedSize(img, picture.cellSize);
    // The move is needed: with a plain variable here, the conditional expression would have to
    // copy the Picture and its owners.
    return picture.cellSize == CSize() ? Picture{} : std::move(picture);
}

CPPHtmlDrawer::Picture CPPHtmlDrawer::LoadIconPicture(const _STRUCT_IMAGE& img) const
{
    // An icon's size must be known before it is loaded, so percentages refer to the system's icon
    // size: with 32 pixels, 50 percent loads an icon of 16.
    const CSize asked = AskedSize(img, {::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)});
    // The loaders would take 0 to mean the icon's own size.
    if (asked.cx == 0 || asked.cy == 0 || !FitsInMemory(asked))
        return {};

    Picture picture;
    const auto own = [&](HICON icon) { picture.ownedIcon.Reset(picture.icon = icon); };
    if (img.nIdRes)
        own(GetIconFromResources(img.nIdRes, asked.cx, asked.cy));
    else if (!img.strSrcFile.IsEmpty())
        own(GetIconFromFile(img.strSrcFile, asked.cx, asked.cy));
    else if (img.nIdDll)
        own(GetIconFromDll(img.nIdDll, asked.cx, asked.cy, img.strPathDll));
    else
        picture.icon = reinterpret_cast<HICON>(img.nHandle);

    // The picture takes the size of the icon that was really obtained. For a handle from the
    // markup, the asked size therefore only decides whether the icon is shown at all.
    CPPDrawManager::GetSizeOfIcon(picture.icon, &picture.size);
    return picture.size == CSize() ? Picture{} : std::move(picture);
}

// An index outside the list, or no list at all, gives an empty picture.
CPPHtmlDrawer::Picture CPPHtmlDrawer::LoadListPicture(const _STRUCT_IMAGE& img) const
{
    const HIMAGELIST list = m_hImageList.get();
    if (!list || img.nIndexImageList < 0 || img.nIndexImageList >= ::ImageList_GetImageCount(list))
        return {};
    // ImageList_GetIcon creates a new icon that the caller must destroy, hence the owner in the
    // result.
    const HICON icon = ::ImageList_GetIcon(list, img.nIndexImageList, ILD_NORMAL);
    return {.icon = icon, .size = AskedSize(img, m_szImageList), .ownedIcon = qx::UniqueIcon(icon)};
}

// Cuts one cell out of a bitmap. An animated strip is recorded while measuring; when drawing, the
// strips are counted again in the same order to find the cell that OnTimer has reached meanwhile.
CPPHtmlDrawer::Picture CPPHtmlDrawer::LoadStripPicture(const _STRUCT_IMAGE& img)
{
    Picture picture = LoadBitmapPicture(img);
    const CSize strip = picture.cellSize;
    const CSize cell = picture.cellSize = CellSize(img, strip);
    // Whole cells only, counted over all rows: 64 by 32 with cells of 16 gives 4 * 2 = 8. A cell
    // without width or height counts as none, which also avoids a division by zero.
    const int cells = cell.cx > 0 && cell.cy > 0 ? (strip.cx / cell.cx) * (strip.cy / cell.cy) : 0;
    picture.size = AskedSize(img, cell);
    picture.cell = img.nIndexImageList;

    // A strip that cannot be loaded is counted too, so that both passes number the animations alike.
    if (img.nSpeed != 0 && IsMeasuring())
        m_arrAni.push_back({.nIndex = picture.cell, .nMaxImages = cells, .nSpeed = img.nSpeed});
    else if (img.nSpeed != 0 && ++m_nCurAnimation < std::ssize(m_arrAni))
        picture.cell = m_arrAni[m_nCurAnimation].nIndex;
    // A negative index or one past the last cell shows nothing, and so does any index when there
    // are 0 cells.
    return picture.cell >= 0 && picture.cell < cells ? std::move(picture) : Picture{};
}

// Runs in both passes and must move the pen alike in each. Only the measuring pass decides on a
// line break; the drawing pass repeats what was recorded.
void CPPHtmlDrawer::PlaceImage(Run& run, DWORD id, const CString& attrs)
{
    // Taken before any break, so the key names the line the picture would have been on, and the
    // drawing pass arrives with the same key.
    const std::pair place(m_nCurLine, run.position);
    if (!IsMeasuring() && run.record.mapCuts.contains(place))
        BreakLine(run, true);

    _STRUCT_IMAGE img;
    AnalyseImageParam(attrs, img);
    const Picture picture = id == TAG_BITMAP ? LoadBitmapPicture(img)
                            : id == TAG_ICON ? LoadIconPicture(img)
                            : HasSource(img) ? LoadStripPicture(img)
                                             : LoadListPicture(img);
    if (!picture.bitmap && !picture.icon)
        return;

    // A picture with a side of 0 is not drawn and gets no shadow, but its other side still counts
    // for the layout.
    const bool visible = picture.size.cx != 0 && picture.size.cy != 0;
    CSize room = picture.size;
    if (visible && IsImageWithShadow(img))
        room += CSize(m_nShadowOffsetX, m_nShadowOffsetY);
    if (IsMeasuring() && IsWrapping() && room.cx > FreeWidth(run))
    {
        // The cut itself is empty, since for a picture only the presence of the key matters.
        run.record.mapCuts[place] = {};
        BreakLine(run, true);
    }

    // Comes after the possible break, so that the line the picture really stands on takes the
    // alignment.
    AdoptAlignment();
    // For the image list tag the shadow counts towards the line height; for the other tags only
    // the picture does.
    const CPoint at(run.pen.x, VerticalAlignImage(run.pen.y, id == TAG_IMAGELIST ? room.cy : picture.size.cy));
    if (visible && !IsMeasuring())
    {
        StoreHyperlinkArea(at.x, at.y, at.x + room.cx, at.y + room.cy);
        // A picture stretched beyond the pixel limit keeps its room and its link area but is not
        // drawn. 4096 by 2048 is exactly the limit and still passes.
        if (FitsInMemory(picture.size))
            DrawPicture(at, picture, img);
    }
    run.Advance(room.cx);
}

void CPPHtmlDrawer::DrawPicture(CPoint at, const Picture& picture, const _STRUCT_IMAGE& img)
{
    UINT effect = IsHoveredLink() ? img.nHotStyles : img.nStyles;
    // A disabled control swaps the colour effects for monochrome, and below the shadow takes the
    // disabled colour too.
    if (!m_bIsEnable)
        effect = (effect & ~kColourEffects) | CPPDrawManager::IMAGE_MONOCHROME;
    const COLORREF colour = m_bIsEnable ? m_crShadow : m_crDisabled;
    const BOOL shadow = IsImageWithShadow(img);

    if (picture.icon)
        m_drawmanager.DrawIcon(m_hDC, at.x, at.y, picture.size.cx, picture.size.cy, picture.icon, effect, shadow,
                               m_nShadowOffsetX, m_nShadowOffsetY, m_nShadowDepthX, m_nShadowDepthY, colour);
    else
        m_drawmanager.DrawImageList(m_hDC, at.x, at.y, picture.size.cx, picture.size.cy, picture.bitmap, picture.cell,
                                    picture.cellSize.cx, picture.cellSize.cy, img.bUseMask, img.crMask, effect, shadow,
                                    m_nShadowOffsetX, m_nShadowOffsetY, m_nShadowDepthX, m_nShadowDepthY, colour);
}
