#pragma once

#include <quillex/imaging/Dib.h>

#include <string>

namespace Quillex
{

// Turns text into 8-bit masks of anti-aliased glyphs, which CDib can colour, outline, shadow and blend. Full cover is
// 252 (248 for GGO_BITMAP). Alignments are TA_LEFT, TA_RIGHT or TA_CENTER across, and TA_TOP, TA_BOTTOM or TA_CENTER
// down. For the UI thread.
class QUILLEX_API CDibFont
{
public:
    CDibFont();
    virtual ~CDibFont();

    // Of the font or else of m_font; 0 when there is neither.
    int GetTextHeight(CFont* font = nullptr) const;
    // One line in m_font, as high as the font: its mask, or a 24-bit picture in the two colours. The caller deletes
    // it. Null for an empty text and on failure.
    CDib* DrawTextA(const std::wstring& text, DWORD textColour, DWORD backColour, bool maskOnly);

    // These fill the target and give it or, without one, give a new picture that the caller deletes. Without a DC they
    // use the screen's.

    // One line, just high enough for its glyphs, with the baseline on top of row `ascent`. The mask can be wider than
    // the advance. Null, with the target untouched, when a glyph cannot be had.
    static CDib* CreateMask(const std::wstring& text, CDC* dc, int& ascent, int& advance, CFont* font,
                            CDib* target = nullptr, int format = GGO_GRAY8_BITMAP, bool wide = true);
    // The same for characters of the ANSI code page.
    static CDib* CreateMaskNU(const CString& text, CDC* dc, int& ascent, int& advance, CFont* font,
                              CDib* target = nullptr, int format = GGO_GRAY8_BITMAP);
    // Wrapped at spaces and broken at '\n'. A word that is wider than the width widens the mask.
    static CDib* CreateMultilineMask(const std::wstring& text, int width, CDC* dc, CFont* font, CDib* target = nullptr,
                                     int align = TA_LEFT);

    // Blends one line into the target, which is created when it is empty. The text is squeezed into a rectangle that is
    // too small, and keeps its size at the corner of an empty one. False when it cannot be rendered.
    static bool Paint(CDib* target, const std::wstring& text, DWORD colour, CRect rect, int hAlign, int vAlign,
                      CFont* font, DWORD effectColour = 0, int outline = 0, int shadow = 0);
    // The size is the height of a character in pixels.
    static bool Paint(CDib* target, const std::wstring& text, DWORD colour, CRect rect, int hAlign, int vAlign,
                      LPCSTR face, int size, bool bold, bool italic, DWORD effectColour = 0, int outline = 0,
                      int shadow = 0);

    CFont m_font;
};

} // namespace Quillex
