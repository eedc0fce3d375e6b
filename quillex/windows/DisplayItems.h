// Texts and backgrounds that a host describes in XML (see docs/skins.md) and paints into pictures of 24 or 32 bits.
#pragma once

#include <platform/xml/XmlNode.h>
#include <quillex/imaging/Dib.h>

namespace XMLDisplayItems
{

// The look and the place of a text, read once and used for any number of texts. For the UI thread.
class QUILLEX_API CTextParams
{
public:
    CTextParams();
    ~CTextParams();

    void GetFromXML(_tagXMLNode* element);

    // A text that is too large for the rectangle is squeezed. The 8-bit targetAlpha, if any, becomes opaque under the
    // text. Without a DC the glyphs are the screen's.
    void Paint(CDib* target, CString text, CDC* dc = nullptr, CDib* targetAlpha = nullptr);
    // The same, wrapped to the rectangle's width.
    void PaintMultiline(CDib* target, CString text, CDC* dc = nullptr, CDib* targetAlpha = nullptr);

    int m_nSize = 0;
    CString m_strFace;
    CFont m_font;
    COLORREF m_crColor = 0;
    // An outline or a shadow of 0 or less is none.
    int m_nOutline = 0;
    COLORREF m_crOutline = 0;
    int m_nShadow = 0;
    COLORREF m_crShadow = 0;
    CRect m_rect;
    // TA_LEFT, TA_RIGHT or TA_CENTER.
    int m_nHorzAlign = TA_LEFT;
    // TA_TOP, TA_BOTTOM or TA_CENTER.
    int m_nVertAlign = TA_TOP;
};

// A background element, which the host assigns to it. The attributes are read anew for every painting.
class QUILLEX_API CBackgroundParams : public _tagXMLNode
{
public:
    CBackgroundParams();
    CBackgroundParams(const _tagXMLNode& element);
    ~CBackgroundParams() override;

    // Covers the whole target. A file that cannot be read leaves it as it was.
    void Paint(CDib* target);
    bool HasFileBackground();
};

} // namespace XMLDisplayItems
