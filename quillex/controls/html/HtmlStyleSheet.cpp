#include "HtmlInternals.h"

using namespace qx::html;

namespace
{

constexpr const char* kDefaultSheet = "body {font-size: 10pt; color:black; font-family:Verdana}\r\n"
                                      "p {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}\r\n"
                                      "h1 {font-size: 14pt; color:black; font-family:Verdana; font-weight:bold}\r\n"
                                      "h2 {font-size: 13pt; color:#ff9900; font-family:Verdana; font-weight:bold}\r\n"
                                      "h3 {font-size: 12pt; color:#ff9900; font-family:Arial; font-weight:bold}\r\n"
                                      "h4 {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}\r\n"
                                      "h5 {font-size: 9pt; color:#ff9900; font-family:Verdana; font-weight:bold}\r\n"
                                      "h6 {font-size: 65%; color:#626262; font-family:Verdana; font-weight:normal}\r\n"
                                      "pre {font-size: 9pt; font-family:\"Courier\"; background-color:#fbedbb}\r\n"
                                      "code {color:#990000; font-family:Arial}\r\n"
                                      "a:link {text-decoration:none; color:blue}\r\n"
                                      "a:hover {text-decoration:underline; color:blue}\r\n"
                                      "sub {font-size:65%; vertical-align:bottom}\r\n"
                                      "sup {font-size:65%; vertical-align:top}\r\n"
                                      "big {font-size:125%}\r\n"
                                      "small {font-size:75%}\r\n"
                                      ".cpp-comment {color:green; font-style:italic}\r\n";

CString Lowered(CString text)
{
    return text.MakeLower();
}

} // namespace

void CPPHtmlDrawer::SetDefaultCssStyles()
{
    SetCssStyles(kDefaultSheet);
}

void CPPHtmlDrawer::SetCssStyles(LPCTSTR lpszCss)
{
    if (!lpszCss)
        return SetDefaultCssStyles();
    m_sCSS = lpszCss;
    m_mapStyles.clear();
    for (int pos = 0; GetIndexNextAlphaNum(m_sCSS, pos);)
    {
        const int start = pos;
        GetIndexNextChars(m_sCSS, pos, " {");
        const CString selector = m_sCSS.Mid(start, pos - start);
        GetIndexNextChars(m_sCSS, pos, "{");
        const int block = pos + 1;
        if (GetIndexNextChars(m_sCSS, pos, "}") && pos > block)
            SetTextStyle(selector, m_sCSS.Mid(block, pos - block));
    }
}

void CPPHtmlDrawer::SetCssStyles(DWORD nIdRes, LPCTSTR szPathDll)
{
    SetCssStyles(szPathDll && *szPathDll ? GetStringFromDll(nIdRes, szPathDll) : GetStringFromResource(nIdRes));
}

void CPPHtmlDrawer::SetTextStyle(LPCTSTR selector, LPCTSTR declarations)
{
    m_mapStyles[Lowered(selector)] = declarations;
}

LPCTSTR CPPHtmlDrawer::GetTextStyle(LPCTSTR selector) const
{
    const auto found = m_mapStyles.find(Lowered(selector));
    return found == m_mapStyles.end() ? nullptr : found->second.GetString();
}

void CPPHtmlDrawer::RemoveTextStyle(LPCTSTR selector)
{
    m_mapStyles.erase(Lowered(selector));
}

void CPPHtmlDrawer::SetDefaultStyles(_STRUCT_CHANGESTYLE& cs)
{
    cs = {};
}

void CPPHtmlDrawer::SelectNewHtmlStyle(LPCTSTR selector, _STRUCT_CHANGESTYLE& cs) const
{
    UnpackTextStyle(GetTextStyle(selector), cs);
}

void CPPHtmlDrawer::UnpackTextStyle(CString declarations, _STRUCT_CHANGESTYLE& cs) const
{
    declarations.MakeLower();
    for (int pos = 0; pos < declarations.GetLength();)
    {
        const auto [name, value] = NextDeclaration(declarations, pos);
        ApplyProperty(name, value, cs);
    }
}

void CPPHtmlDrawer::ApplyProperty(const CString& name, const CString& value, _STRUCT_CHANGESTYLE& cs) const
{
    if (name == "font-size")
        cs.nSizeFont = GetLengthUnit(value, cs.nSizeFont, TRUE);
    else if (name == "font-family")
        cs.sFaceFont = GetStyleString(value, cs.sFaceFont);
    else if (name == "font-style")
        cs.bItalicFont = GetStyleFontStyle(value, cs.bItalicFont);
    else if (name == "font-weight")
        cs.nWeightFont = GetStyleFontWeight(value, cs.nWeightFont);
    else if (name == "text-align")
        cs.nHorzAlign = GetStyleHorzAlign(value, cs.nHorzAlign);
    else if (name == "text-transform")
        cs.nTextTransform = GetStyleTextTransform(value, cs.nTextTransform);
    else if (name == "color")
        cs.crText = InkColor(value, cs.crText);
    else if (name == "background-color")
        ApplyTextBackground(value, cs);
    else if (name == "text-decoration")
        StyleTextDecoration(value, cs);
    else if (name == "vertical-align")
        cs.nVertAlign = GetStyleVertAlign(value, cs.nVertAlign);
    else if (name == "border-color")
        cs.crBorderDark = cs.crBorderLight = InkColor(value, cs.crBorderLight);
    else if (name == "border-width" || name == "size")
        SetBorderWidth(cs, StyleBorderWidth(value, cs.nBorderWidth));
    else if (name == "border-style")
        SetBorderStyle(cs, StyleBorder(value, cs.nBorderStyle));
    else if (name == "margin")
        cs.nMargin = GetLengthUnit(value, cs.nMargin);
    else if (name == "padding")
        cs.nPadding = GetLengthUnit(value, cs.nPadding);
}

void CPPHtmlDrawer::ApplyTextBackground(const CString& value, _STRUCT_CHANGESTYLE& cs) const
{
    cs.nBkMode = value.IsEmpty() || value == "transparent" || !m_bIsEnable ? TRANSPARENT : OPAQUE;
    if (cs.nBkMode == OPAQUE)
        cs.crBkgnd = GetStyleColor(value, cs.crBkgnd);
}
