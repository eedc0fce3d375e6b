// The same layout runs twice. Measuring records every line, so that drawing knows a line's width and baseline before
// it places the first piece.
#include "HtmlInternals.h"

#include <cstring>

using namespace qx::html;

namespace
{

// Members not named here become 0. UpdateContext compares fonts byte by byte and relies on that.
LOGFONT FontOf(const _STRUCT_CHANGESTYLE& style)
{
    LOGFONT font{.lfHeight = std::clamp(style.nSizeFont, -kMaxFontHeight, kMaxFontHeight),
                 .lfWeight = style.nWeightFont,
                 .lfItalic = BYTE(style.bItalicFont),
                 .lfUnderline = BYTE(style.bUnderlineFont),
                 .lfStrikeOut = BYTE(style.bStrikeOutFont),
                 .lfCharSet = DEFAULT_CHARSET};
    // Leaves the last character at 0, so that a name that is too long is cut but still terminated.
    style.sFaceFont.View().copy(font.lfFaceName, LF_FACESIZE - 1);
    return font;
}

} // namespace

// Must run before DrawPreparedOutput, which uses the markup and the line records kept here.
void CPPHtmlDrawer::PrepareOutput(HDC hDC, LPCTSTR lpszHtml, SIZE* lpSize)
{
    m_hDC = hDC;
    m_sHtml = lpszHtml;
    ReplaceSpecChars();
    *lpSize = {};
    if (m_sHtml.IsEmpty())
    {
        // No pass will run that could clear these, and links of the previous text would still
        // react to the mouse.
        m_arrLinks.clear();
        m_arrAni.clear();
        return;
    }

    m_nNumPass = kMeasuringPass;
    DrawHtml(lpSize, CRect(0, 0, m_nMaxWidth, 0));
    // Markup that takes no room is dropped, so that DrawPreparedOutput returns at once.
    if (lpSize->cx == 0 && lpSize->cy == 0)
        m_sHtml.Empty();
    if (m_nMaxWidth != 0 && lpSize->cx > m_nMaxWidth)
        lpSize->cx = m_nMaxWidth;
    // A layout of 100 by 20 is reported as 101 by 21. The wider rectangle does not alter the
    // wrapping, because drawing repeats the recorded cuts.
    ++lpSize->cx;
    ++lpSize->cy;
}

void CPPHtmlDrawer::DrawPreparedOutput(HDC hDC, const RECT* lpRect)
{
    if (m_sHtml.IsEmpty())
        return;
    m_hDC = hDC;
    m_nNumPass = kDrawingPass;
    SIZE size;
    DrawHtml(&size, lpRect);
}

void CPPHtmlDrawer::Draw(HDC hDC, LPCTSTR lpszHtml, const POINT* lpPoint)
{
    SIZE size;
    PrepareOutput(hDC, lpszHtml, &size);
    if (size.cx != 0 && size.cy != 0)
        DrawPreparedOutput(hDC, CRect(*lpPoint, size));
}

void CPPHtmlDrawer::DrawHtml(SIZE* lpSize, const RECT* lpRect)
{
    BeginPass();
    // Gives the device context back its colours and font even if the layout throws.
    const qx::ScopeExit endPass([&] { EndPass(); });
    *lpSize = LayOutBlocks(m_sHtml, 0, lpRect);
}

void CPPHtmlDrawer::BeginPass()
{
    m_arrLinks.clear();
    // Drawing needs all of these records, so only measuring clears them. The links are stored
    // while drawing and are therefore cleared in both passes.
    if (IsMeasuring())
    {
        m_arrLines.clear();
        m_arrRuns.clear();
        m_arrTables.clear();
        m_arrAni.clear();
        m_nGridPositionsLeft = kSpareGridPositions + m_sHtml.GetLength();
    }
    m_nCurLine = 0;
    // These are raised before use, so the first of each kind gets 0; m_nCurLine is used first and
    // raised afterwards. Both passes must start alike, or the records would not match.
    m_nCurRun = m_nCurTable = m_nCurLink = m_nCurAnimation = -1;
    m_arrStack.clear();

    ::SetTextJustification(m_hDC, 0, 0);
    m_nOldBkMode = ::GetBkMode(m_hDC);
    m_crOldText = ::GetTextColor(m_hDC);
    m_crOldBk = ::GetBkColor(m_hDC);
    // A body size in "em" must not depend on where the last pass ended.
    ::GetTextMetricsA(m_hDC, &m_tm);
    // The order matters: the body style builds on the defaults, and UpdateContext then selects the
    // font that results.
    SetDefaultStyles(m_defStyle);
    SelectNewHtmlStyle("body", m_defStyle);
    UpdateContext();
}

void CPPHtmlDrawer::EndPass()
{
    ::SetBkMode(m_hDC, m_nOldBkMode);
    ::SetBkColor(m_hDC, m_crOldBk);
    ::SetTextColor(m_hDC, m_crOldText);
    ReleaseFont();
    m_arrStack.clear();
}

// Text runs and tables, one below the other.
SIZE CPPHtmlDrawer::LayOutBlocks(const CString& markup, int pos, CRect rect)
{
    CSize size;
    const auto add = [&](CSize block) {
        // The widest block sets the width, while the heights add up: 100 by 20 above 80 by 30
        // gives 100 by 50.
        size = {std::max(size.cx, block.cx), Bounded(size.cy + block.cy)};
        rect.top = Bounded(rect.top + block.cy);
    };

    while (pos < markup.GetLength())
    {
        const int start = pos;
        // Tables that are nested too deeply are laid out as text, in which their tags mean nothing.
        if (m_nTableDepth < kMaxTableDepth)
            SearchTag(markup, pos, "table");
        else
            pos = markup.GetLength();

        // If the search did not move, a table starts right here; otherwise the text before it
        // comes first and the table follows in the next turn.
        if (pos > start)
        {
            CString text = markup.Mid(start, pos - start);
            add(DrawHtmlString(text, rect));
        }
        else
        {
            SearchEndOfTable(markup, pos);
            add(DrawHtmlTable(markup.Mid(start, pos - start), rect));
        }
    }
    return size;
}

void CPPHtmlDrawer::ReleaseFont()
{
    // The old font is selected again before ours is deleted, since GDI does not delete a font that
    // is in use.
    if (!m_hFont)
        return;
    ::SelectObject(m_hDC, m_hOldFont);
    ::DeleteObject(std::exchange(m_hFont, nullptr));
}

void CPPHtmlDrawer::UpdateContext()
{
    const LOGFONT font = FontOf(m_defStyle);
    // Creates a font only if something about it has changed, as this runs for style changes that
    // touch only colours too.
    if (!m_hFont || std::memcmp(&font, &m_lfDefault, sizeof font) != 0)
    {
        ReleaseFont();
        m_lfDefault = font;
        m_hFont = ::CreateFontIndirectA(&m_lfDefault);
        m_hOldFont = static_cast<HFONT>(::SelectObject(m_hDC, m_hFont));
        ::GetTextMetricsA(m_hDC, &m_tm);
    }
    ::SetBkMode(m_hDC, m_defStyle.nBkMode);
    ::SetTextColor(m_hDC, m_defStyle.crText);
    ::SetBkColor(m_hDC, m_defStyle.crBkgnd);
}

// Saves the style when a tag opens and brings it back when it closes. The tag's name is cleared on
// every way out, but only after it has been stored or compared.
BOOL CPPHtmlDrawer::StoreRestoreStyle(BOOL bRestore)
{
    const qx::ScopeExit forgetTag([&] { m_defStyle.strTag.Empty(); });
    if (!bRestore)
    {
        m_arrStack.push_back(m_defStyle);
        return TRUE;
    }
    // Only the innermost open tag can be closed. With b opened and then i, a closing b finds i on
    // top, changes nothing and returns FALSE.
    if (m_arrStack.empty() || m_arrStack.back().strTag != m_defStyle.strTag)
        return FALSE;
    m_defStyle = std::move(m_arrStack.back());
    m_arrStack.pop_back();
    return TRUE;
}
