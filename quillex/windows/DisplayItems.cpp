#include "DisplayItems.h"

#include "XmlValues.h"

#include <quillex/foundation/Paths.h>
#include <quillex/foundation/Text.h>
#include <quillex/imaging/DibFont.h>
#include <quillex/imaging/ImageFiles.h>
#include <quillex/imaging/Placement.h>

using namespace qx;

namespace XMLDisplayItems
{

namespace
{

constexpr char kSolidMode[] = "solid";
constexpr char kGradientMode[] = "gradient";
// Wider than any screen: the mask of wrapped text is as wide as its rectangle, and a wider one is a damaged item.
constexpr int kWidestText = 16'384;

COLORREF ColourOf(const _tagXMLNode& element, const char* attribute)
{
    return ParseRGBString(element.GetAttrValue(attribute));
}

int IntegerOf(const _tagXMLNode& element, const char* attribute)
{
    return ReadInteger(element.GetAttrValue(attribute)).value_or(0);
}

// Left and top are both 0.
int AlignmentOf(const CString& word, const char* farWord, int farSide)
{
    return word == "center" ? TA_CENTER : word == farWord ? farSide : 0;
}

void SqueezeTo(int width, CDib& mask)
{
    if (mask.GetWidth() > width)
        mask.Resize(width, mask.GetHeight());
}

// Too high a text is squeezed, but outline and shadow may reach past the right edge.
CRect PlaceText(const CTextParams& params, CSize size)
{
    const CSize room = params.m_rect.Size() - size;
    const CPoint shift(AlignmentShift(params.m_nHorzAlign, TA_RIGHT, room.cx),
                       AlignmentShift(params.m_nVertAlign, TA_BOTTOM, room.cy));
    return {params.m_rect.TopLeft() + shift, CSize(size.cx, std::min<int>(size.cy, params.m_rect.Height()))};
}

void PaintMask(const CTextParams& params, CDib& mask, CDib& target, CDib* targetAlpha)
{
    SqueezeTo(params.m_rect.Width(), mask);
    CDib colour = FilledPicture(24, mask.GetRect().Size(), params.m_crColor);
    if (mask.GetRect().IsRectEmpty())
        return;
    if (params.m_nOutline > 0)
        colour.AddOutline(Scaled(params.m_nOutline, 1), params.m_crOutline, &mask);
    if (params.m_nShadow > 0)
        colour.AddDropShadow(params.m_crShadow, &mask, Scaled(params.m_nShadow, 1));

    const CRect source = mask.GetRect(), place = PlaceText(params, colour.GetRect().Size());
    target.StretchCopyClipped(&colour, source, place, &mask);
    if (targetAlpha)
    {
        const CDib opaque = FilledPicture(targetAlpha->GetBitCount(), source.Size(), RGB(255, 255, 255));
        targetAlpha->StretchCopyClipped(&opaque, source, place, &mask);
    }
}

} // namespace

CTextParams::CTextParams() = default;
CTextParams::~CTextParams() = default;

void CTextParams::GetFromXML(_tagXMLNode* element)
{
    if (!element)
        return;
    m_crColor = ColourOf(*element, "color");
    m_nOutline = IntegerOf(*element, "outline");
    if (m_nOutline > 0)
        m_crOutline = ColourOf(*element, "outlinecolor");
    m_nShadow = IntegerOf(*element, "shadow");
    if (m_nShadow > 0)
        m_crShadow = ColourOf(*element, "shadowcolor");
    m_rect = ReadRect(element->value).value_or(CRect());
    m_nHorzAlign = AlignmentOf(AttributeOf(*element, "horzalign"), "right", TA_RIGHT);
    m_nVertAlign = AlignmentOf(AttributeOf(*element, "vertalign"), "bottom", TA_BOTTOM);
    m_strFace = AttributeOf(*element, "face");
    m_nSize = IntegerOf(*element, "size");

    LOGFONTA font = DescribeFont(m_strFace, m_nSize, AttributeOf(*element, "bold") == "yes");
    font.lfItalic = AttributeOf(*element, "italic") == "yes";
    font.lfCharSet = DEFAULT_CHARSET;
    m_font.CreateFontIndirect(&font);
}

void CTextParams::Paint(CDib* target, CString text, CDC* dc, CDib* targetAlpha)
{
    if (!target || text.Trim().IsEmpty() || m_rect.IsRectEmpty())
        return;
    CDib mask;
    int ascent = 0, advance = 0;
    if (Quillex::CDibFont::CreateMask(text.Wide(), dc, ascent, advance, &m_font, &mask))
        PaintMask(*this, mask, *target, targetAlpha);
}

void CTextParams::PaintMultiline(CDib* target, CString text, CDC* dc, CDib* targetAlpha)
{
    if (!target || text.Trim().IsEmpty() || m_rect.IsRectEmpty())
        return;
    CDib mask;
    const int width = std::min<int>(m_rect.Width(), kWidestText);
    if (Quillex::CDibFont::CreateMultilineMask(text.Wide(), width, dc, &m_font, &mask, m_nHorzAlign))
        PaintMask(*this, mask, *target, targetAlpha);
}

CBackgroundParams::CBackgroundParams() = default;
CBackgroundParams::CBackgroundParams(const _tagXMLNode& element) : _tagXMLNode(element) {}
CBackgroundParams::~CBackgroundParams() = default;

void CBackgroundParams::Paint(CDib* target)
{
    if (!target)
        return;
    const CString mode = AttributeOf(*this, "mode"), file = AttributeOf(*this, "file");
    if (mode == kSolidMode)
        target->Fill(ColourOf(*this, "solid_color"));
    else if (mode == kGradientMode)
        target->FillGradient(ColourOf(*this, "gradient_top"), ColourOf(*this, "gradient_bottom"), false);
    else if (CDib picture; PathExists(file) && LoadDibFromFile(&picture, nullptr, file))
        target->StretchCopyClipped(&picture, picture.GetRect(), target->GetRect());
}

bool CBackgroundParams::HasFileBackground()
{
    const CString mode = AttributeOf(*this, "mode");
    return mode != kSolidMode && mode != kGradientMode && !AttributeOf(*this, "file").IsEmpty();
}

} // namespace XMLDisplayItems
