// The names of tags and characters.
#include "PPHtmlDrawer.h"

using namespace qx::html;

namespace
{

constexpr struct
{
    const char* name;
    TagId id;
    // The name of the style that the tag opens. An empty one marks a tag that places something,
    // and HandleTag chooses between its two paths by this alone.
    const char* style;
} kTags[] = {
    {"b", TAG_BOLD, "bold"},
    {"i", TAG_ITALIC, "italic"},
    {"em", TAG_ITALIC, "italic"},
    {"u", TAG_UNDERLINE, "underline"},
    {"s", TAG_STRIKEOUT, "strikeout"},
    {"strike", TAG_STRIKEOUT, "strikeout"},
    {"font", TAG_FONT, "font"},
    {"hr", TAG_HLINE, ""},
    {"br", TAG_NEWLINE, ""},
    {"\n", TAG_NEWLINE, ""},
    {"t", TAG_TABULATION, ""},
    {"\t", TAG_TABULATION, ""},
    {"left", TAG_LEFT, "left"},
    {"center", TAG_CENTER, "center"},
    {"right", TAG_RIGHT, "right"},
    {"justify", TAG_JUSTIFY, "justify"},
    {"baseline", TAG_BASELINE, "baseline"},
    {"top", TAG_TOP, "top"},
    {"vcenter", TAG_VCENTER, "vcenter"},
    {"middle", TAG_VCENTER, "vcenter"},
    {"bottom", TAG_BOTTOM, "bottom"},
    {"bmp", TAG_BITMAP, ""},
    {"icon", TAG_ICON, ""},
    {"ilst", TAG_IMAGELIST, ""},
    {"string", TAG_STRING, ""},
    {"span", TAG_SPAN, "span"},
    {"a", TAG_HYPERLINK, "link"},
};

// These tags have no behaviour of their own. Each opens the style that bears its name, so
// OpenStyle looks "h1" up as a selector.
constexpr const char* kSelectorTags[] = {"body", "h1",  "h2",  "h3",    "h4",  "h5", "h6",
                                         "code", "pre", "big", "small", "sub", "sup"};

constexpr std::pair<const char*, const char*> kEntities[] = {
    {"&amp;", "&"},       {"&bull;", "\x95"}, {"&copy;", "\xA9"}, {"&gt;", ">"},
    {"&iquest;", "\xBF"}, {"&lt;", "<<"},     {"&nbsp;", " "},    {"&para;", "\xB6"},
    {"&pound;", "\xA3"},  {"&quot;", "\""},   {"&reg;", "\xAE"},  {"&trade;", "\x99"},
};

// Code pages disagree on its byte.
CString EuroSign()
{
    char sign = 0;
    BOOL missing = FALSE;
    // Best-fit characters are refused, so a code page without the sign reports it as missing
    // instead of supplying a lookalike. The result is 0 where the sign does not fit into one byte,
    // and then the fixed byte below is used.
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\u20AC", 1, &sign, 1, nullptr, &missing);
    return CString(length == 1 && !missing ? sign : '\x88');
}

} // namespace

void CPPHtmlDrawer::SetListOfTags()
{
    for (const auto& [name, id, style] : kTags)
        AddTagToList(name, id, style);
    for (const char* name : kSelectorTags)
        AddTagToList(name, TAG_NEWSTYLE, name);
}

void CPPHtmlDrawer::AddTagToList(LPCTSTR name, DWORD id, LPCTSTR style)
{
    // Adding a name again replaces its earlier entry.
    m_mapTags[name] = {id, style};
}

DWORD CPPHtmlDrawer::GetTagFromList(CString tag, CString& styleName, BOOL& bCloseTag) const
{
    // "/b" sets the flag and is then looked up as "b", so both ends of a pair yield the same id
    // and style name. The tag is the function's own copy, so the caller's text keeps its slash.
    bCloseTag = tag[0] == '/';
    if (bCloseTag)
        tag.Delete(0);
    const auto found = m_mapTags.find(tag);
    // An unknown name is no error: it yields a value-initialised entry.
    const TagEntry entry = found == m_mapTags.end() ? TagEntry{} : found->second;
    styleName = entry.strNameStyle;
    return entry.dwIdTag;
}

void CPPHtmlDrawer::SetListSpecChars()
{
    for (const auto& [entity, replacement] : kEntities)
        AddSpecChar(entity, replacement);
    AddSpecChar("&euro;", EuroSign());
}

void CPPHtmlDrawer::AddSpecChar(LPCTSTR entity, LPCTSTR replacement)
{
    m_mapSpecChars[entity] = replacement;
}

void CPPHtmlDrawer::ReplaceSpecChars()
{
    for (const auto& [entity, replacement] : m_mapSpecChars)
        m_sHtml.Replace(entity, replacement);
    // Carriage returns go first, so that "\r\n" makes one line break and leaves no stray character
    // behind.
    m_sHtml.Remove('\r');
    // Line ends and tabs become tags, which HandleTag then treats like written ones. When escape
    // sequences are off they vanish without leaving a space, so "a\nb" becomes "ab".
    m_sHtml.Replace("\n", m_bEnableEscapeSequences ? "<br>" : "");
    m_sHtml.Replace("\t", m_bEnableEscapeSequences ? "<t>" : "");
}
