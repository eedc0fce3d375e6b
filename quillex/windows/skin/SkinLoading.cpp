// Reading a dialog and its items from the XML of a skin. docs/skins.md has the vocabulary.
#include "SkinDialog.h"

#include <quillex/foundation/EXParser.h>
#include <quillex/foundation/ExpressionErrors.h>
#include <quillex/foundation/Paths.h>
#include <quillex/foundation/Text.h>
#include <quillex/imaging/ImageFiles.h>
#include <quillex/windows/XmlValues.h>

#include <algorithm>
#include <climits>
#include <cstdio>

using namespace qx;

namespace
{

using Item = CSkinDialogItem;

// By state.
constexpr const char* kFaceElements[Item::kStateCount] = {"normal", "high", "selected", "disabled"};

constexpr std::pair<const char*, Item::Type> kTypeWords[] = {{"background", Item::kBackground},
                                                             {"button", Item::kButton},
                                                             {"checkbox", Item::kCheckBox},
                                                             {"slider", Item::kSlider},
                                                             {"sizebar", Item::kSizeGrip},
                                                             {"caption", Item::kCaption},
                                                             {"user", Item::kUser},
                                                             {"control", Item::kControl},
                                                             {"altbackground", Item::kAlternateBackground},
                                                             {"alternate_background", Item::kAlternateBackground},
                                                             {"label", Item::kLabel}};

constexpr char kDefaultFace[] = "Tahoma";
constexpr int kDefaultFontSize = 10;

// An element without a type attribute is a button, while an unknown word gives kNoType. The
// comparison is exact, so "Button" is unknown.
int TypeOf(const _tagXMLNode& element)
{
    const _tagXMLAttr* const attribute = element.GetAttr("type");
    if (!attribute)
        return Item::kButton;
    for (const auto& [word, type] : kTypeWords)
        if (attribute->value == word)
            return type;
    return Item::kNoType;
}

// A failed evaluation shows in the last solving step. Its result is then an error text, and the
// index of that text in kExpressionErrorTexts is what gets thrown. A result that is not an integer
// counts as 0.
int EvaluateCoordinate(const CString& expression)
{
    EXParser parser;
    const std::string result = parser.evaluate(expression.GetString());
    if (const auto steps = parser.getSolveSet(); !steps.empty() && steps.back().second == kStoppedEvaluation)
        ThrowExpressionError(std::ranges::find(kExpressionErrorTexts, result) - kExpressionErrorTexts.begin());
    return ReadInteger(result.c_str()).value_or(0);
}

// Plain numbers are tried first; otherwise the text must split into exactly four expressions.
// Since commas separate the parts, an expression such as max(1,2) adds one, and the whole
// rectangle is refused.
std::optional<CRect> ReadItemRect(const CString& text)
{
    if (const std::optional<CRect> numbers = ReadRect(text))
        return numbers;
    std::vector<CString> parts;
    if (SplitCString(text, ',', parts, INT_MAX) != 4)
        return std::nullopt;
    return CRect{EvaluateCoordinate(parts[0]), EvaluateCoordinate(parts[1]), EvaluateCoordinate(parts[2]),
                 EvaluateCoordinate(parts[3])};
}

// The thumb's colour and alpha pictures are kept in m_dibStates, the array that other items index
// by state.
void ReadSlider(const _tagXMLNode& element, const char* folder, Item& slider)
{
    if (const _tagXMLNode* const thumb = element.GetChild("thumb"))
        slider.SmartLoadDib(&slider.m_dibStates[Item::kThumbColour], &slider.m_dibStates[Item::kThumbAlpha],
                            thumb->value, folder);
    // The attributes can switch a flag on but not off: anything other than "yes" leaves it as it
    // was.
    slider.m_bInverted |= AttributeOf(element, "inverted") == "yes";
    slider.m_bVertical |= AttributeOf(element, "vertical") == "yes";
    slider.m_bMagneticMiddle |= AttributeOf(element, "magneticmiddle") == "yes";
    slider.m_dMagneticValue = ReadDecimal(element.GetAttrValue("magneticvalue")).value_or(slider.m_dMagneticValue);
}

// From "face,size,bold".
LOGFONTA ReadFont(const CString& text)
{
    // "Arial,12,1" gives the face Arial, and "12,1" behind its comma gives size 12 and bold.
    // "Arial" alone leaves nothing to scan, so size 10 and not bold remain.
    const CString face = text.SpanExcluding(",");
    int size = kDefaultFontSize, bold = 0;
    std::sscanf(text.Mid(face.GetLength() + 1), "%d,%d", &size, &bold);
    return DescribeFont(face, size, bold != 0);
}

// From "horizontal,vertical". The second word counts only directly behind the first and its comma.
int ReadAlignment(const CString& text, int align)
{
    // A word ends at the first character that is not here, capitals and blanks included. " left"
    // therefore yields an empty word, and the given alignment is returned.
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
    const CString across = text.SpanIncluding(kLetters);
    if (across == "left")
        align = TA_LEFT;
    else if (across == "center")
        align = TA_CENTER;
    else if (across == "right")
        align = TA_RIGHT;

    if (across.IsEmpty() || text[across.GetLength()] != ',')
        return align;
    // "center,bottom" gives TA_CENTER with TA_BOTTOM, and an unknown second word counts as top. An
    // unknown first word keeps the given alignment, to which the vertical part is still added.
    const CString down = text.Mid(across.GetLength() + 1).SpanIncluding(kLetters);
    return align | (down == "center" ? Item::kAlignMiddle : down == "bottom" ? TA_BOTTOM : TA_TOP);
}

void ReadLabel(const _tagXMLNode& element, Item& label)
{
    const _tagXMLNode* const font = element.GetChild("font");
    label.m_logFont = ReadFont(font ? font->value : CString(kDefaultFace));
    if (const _tagXMLNode* const colour = element.GetChild("color"))
        label.m_crText = ParseRGBString(colour->value);
    if (const _tagXMLNode* const align = element.GetChild("align"))
        label.m_nAlign = ReadAlignment(align->value, label.m_nAlign);
}

// A null name takes the first child, whatever it is. With a name, a child that lacks the attribute
// is passed over even when the name looked for is empty.
_tagXMLNode* FindDialogElement(const _tagXMLNode& root, const char* name)
{
    for (const auto& child : root.children)
        if (!name || (child->GetAttr("name") && AttributeOf(*child, "name") == name))
            return child.get();
    return nullptr;
}

// Only the kNormal face can deliver an alpha picture. A state without an element stays without a
// picture.
Item ReadFaces(CSkinDialog& dialog, const _tagXMLNode& element, const char* folder, int type, CDib* normalAlpha)
{
    Item faces;
    faces.m_nType = type;
    for (int state = 0; state < Item::kStateCount; ++state)
        if (const _tagXMLNode* const face = element.GetChild(kFaceElements[state]))
            dialog.SmartLoadDib(&faces.m_dibStates[state], state == Item::kNormal ? normalAlpha : nullptr, face->value,
                                folder);
    return faces;
}

// The alpha picture of the normal face is caught in a separate item, which enters the table under
// kAlphaId when the shape is on.
void LoadBackground(CSkinDialog& dialog, const _tagXMLNode& element, const char* folder)
{
    dialog.m_bAlphaShape = AttributeOf(element, "alpha") == "on";
    Item alpha;
    dialog.m_nBackgroundItem = CSkinDialog::kBackgroundId;
    dialog.m_items[CSkinDialog::kBackgroundId] =
        ReadFaces(dialog, element, folder, Item::kBackground, dialog.m_bAlphaShape ? &alpha.m_dibStates[0] : nullptr);
    if (dialog.m_bAlphaShape)
    {
        dialog.m_nAlphaItem = CSkinDialog::kAlphaId;
        dialog.m_items[CSkinDialog::kAlphaId] = alpha;
    }
}

void LoadAlternateBackground(CSkinDialog& dialog, const _tagXMLNode& element, const char* folder)
{
    dialog.m_nAlternateItem = CSkinDialog::kAlternateId;
    Item& alternate = dialog.m_items[CSkinDialog::kAlternateId];
    alternate = ReadFaces(dialog, element, folder, Item::kAlternateBackground, nullptr);
    // Set after the assignment above, which replaces the whole item, its dialog pointer included.
    alternate.m_pDialog = &dialog;
}

void LoadItem(CSkinDialog& dialog, _tagXMLNode& element, const char* folder, double scale)
{
    const char* const name = element.GetAttrValue("id");
    if (!name)
        return;
    // A registered name wins over a number: "12" is read as 12 when no such name is registered. An
    // id that is neither skips the element, as does an absent one.
    const int id = dialog.HasNameID(name) ? dialog.GetNameID(name) : ReadInteger(name).value_or(CSkinDialog::kNoItem);
    if (id == CSkinDialog::kNoItem)
        return;
    // Apart from the table, which a rejected expression must leave as it is.
    Item item;
    // Needed before loading: SmartLoadDib resolves names through the dialog, and without it would
    // take each reference for a file.
    item.m_pDialog = &dialog;
    item.LoadFromXML(&element, folder, scale);
    dialog.m_items[id] = item;
}

void EndWithin(CSize picture, CRect& rect)
{
    rect.right = std::min(rect.right, picture.cx);
    rect.bottom = std::min(rect.bottom, picture.cy);
}

// Children that are neither horz nor vert, or whose numbers cannot be read, are passed over.
// Unlike items, bands take no expressions.
void LoadBands(CSkinDialog& dialog, const _tagXMLNode& element, double scale, CSize picture)
{
    for (const auto& child : element.children)
    {
        const std::optional<CRect> numbers = ReadRect(child->value);
        if (!numbers || (child->name != "horz" && child->name != "vert"))
            continue;
        CRect band = Scaled(*numbers, scale);
        if (scale != 1)
            EndWithin(picture, band);
        (child->name == "horz" ? dialog.m_arrHorzBands : dialog.m_arrVertBands).push_back(band);
    }
}

} // namespace

bool CSkinDialog::LoadFromXML(_tagXMLNode* root, const char* folder, const char* name)
{
    const _tagXMLNode* const element = root ? FindDialogElement(*root, name) : nullptr;
    if (!element)
        return false;
    const double scale = ReadDecimal(element->GetAttrValue("scale")).value_or(1);
    // The background comes first because the loop below cuts scaled bands to the size of its
    // picture.
    if (const _tagXMLNode* const background = element->GetChild("background"))
        LoadBackground(*this, *background, folder);
    if (const _tagXMLNode* const alternate = element->GetChild("alternate_background"))
        LoadAlternateBackground(*this, *alternate, folder);

    for (const auto& child : element->children)
    {
        if (child->name == "item")
            LoadItem(*this, *child, folder, scale);
        else if (child->name == "resize")
            LoadBands(*this, *child, scale, PictureSize(m_nBackgroundItem));
    }
    if (scale != 1)
        for (auto& [id, item] : m_items)
            EndWithin(PictureSize(m_nBackgroundItem), item.m_rcSkin);
    return true;
}

bool CSkinDialog::HasNameID(CString name) const
{
    return m_mapNameIds.contains(name);
}

int CSkinDialog::GetNameID(CString name) const
{
    return HasNameID(name) ? m_mapNameIds.at(name) : kUnknownName;
}

// A registered name means a PNG resource, anything else a file in the folder. A resource that
// fails to load is not sought as a file.
bool CSkinDialog::SmartLoadDib(CDib* colour, CDib* alpha, const CString& reference, CString folder)
{
    if (!HasNameID(reference))
        return LoadDibFromFile(colour, alpha, JoinPaths(folder, reference));
    if (!LoadDibFromResource(colour, alpha, GetNameID(reference), "PNG"))
        return false;
    // A resource may have a palette, whose indices cannot be stretched.
    colour->ConvertTo24Bit(*colour, false);
    return true;
}

bool CSkinDialogItem::SmartLoadDib(CDib* colour, CDib* alpha, const CString& reference, CString folder)
{
    return m_pDialog ? m_pDialog->SmartLoadDib(colour, alpha, reference, folder)
                     : LoadDibFromFile(colour, alpha, JoinPaths(folder, reference));
}

// False means a null node or an unreadable rectangle. In the second case the type is already set,
// but nothing behind the rectangle has been read.
bool CSkinDialogItem::LoadFromXML(_tagXMLNode* node, const char* folder, double scale)
{
    if (!node)
        return false;
    m_nType = TypeOf(*node);
    if (const _tagXMLNode* const rect = node->GetChild("rect"))
    {
        const std::optional<CRect> inclusive = ReadItemRect(rect->value);
        if (!inclusive)
            return false;
        m_rcSkin = Scaled(*inclusive, scale);
        // The skin names the last pixel inside, CRect the one after it: 0,0,99,19 becomes
        // 0,0,100,20, which is 100 wide. The pixel is added after scaling, so it is not scaled
        // itself.
        m_rcSkin.InflateRect(0, 0, 1, 1);
    }

    if (m_nType == kSlider)
        ReadSlider(*node, folder, *this);
    else if (m_nType == kLabel)
        ReadLabel(*node, *this);
    if (const _tagXMLNode* const tooltip = node->GetChild("tooltip"))
        m_strTooltip = tooltip->value;
    m_xmlNode.CopyBranch(node);
    return true;
}
