// Finding tags, attributes and declarations.
#include "HtmlInternals.h"

using namespace qx::html;

namespace
{

constexpr std::string_view kTable = "table", kTableEnd = "/table";
constexpr std::string_view kRow = "tr", kRowEnd = "/tr";
constexpr std::string_view kCell = "td", kCellEnd = "/td";

char MoveTo(const CString& text, int& pos, size_t index)
{
    pos = std::min<size_t>(index, text.GetLength());
    return text[pos];
}

// Leaves pos on the character that ends it.
CString ReadUpTo(const CString& text, int& pos, const char* terminators)
{
    const int start = pos;
    MoveTo(text, pos, text.View().find_first_of(terminators, pos));
    return text.Mid(start, pos - start);
}

void StepOver(const CString& text, int& pos, size_t count = 1)
{
    MoveTo(text, pos, pos + count);
}

// Over a tag of this name with both its brackets.
void StepOverTag(const CString& html, int& pos, std::string_view name)
{
    StepOver(html, pos, name.size() + 2);
}

// Moves to the "<" of the next tag that begins with one of the names, and gives that name; empty at the end.
std::string_view FindTag(const CString& html, int& pos, std::initializer_list<std::string_view> names)
{
    const std::string_view text = html.View();
    for (; MoveTo(html, pos, text.find('<', pos)); ++pos)
        for (const std::string_view name : names)
            if (text.substr(pos + 1).starts_with(name) && EndsWithOpenBracket(text.substr(0, pos + 1)))
                return name;
    return {};
}

} // namespace

BOOL CPPHtmlDrawer::GetIndexNextAlphaNum(const CString& s, int& pos, BOOL bArithmetic)
{
    for (char c; (c = MoveTo(s, pos, pos)); ++pos)
    {
        const bool inName = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
        if (inName || (bArithmetic && (c == '+' || c == '-' || c == '*' || c == '/')))
            return TRUE;
    }
    pos = s.GetLength();
    return FALSE;
}

char CPPHtmlDrawer::GetIndexNextChars(const CString& s, int& pos, LPCTSTR chars)
{
    return MoveTo(s, pos, s.View().find_first_of(chars, pos));
}

char CPPHtmlDrawer::GetIndexNextNoChars(const CString& s, int& pos, LPCTSTR chars)
{
    return MoveTo(s, pos, s.View().find_first_not_of(chars, pos));
}

BOOL CPPHtmlDrawer::GetBeginParameter(const CString& s, int& pos, char chBegin)
{
    if (GetIndexNextNoChars(s, pos, " ") != chBegin)
        return FALSE;
    StepOver(s, pos);
    return TRUE;
}

CString CPPHtmlDrawer::GetParameterString(const CString& s, int& pos, char chBegin, LPCTSTR separators)
{
    if (!GetBeginParameter(s, pos, chBegin))
        return {};
    if (!GetBeginParameter(s, pos, '"'))
        return ReadUpTo(s, pos, separators);
    const CString quoted = ReadUpTo(s, pos, "\"");
    return GetBeginParameter(s, pos, '"') ? quoted : CString();
}

std::pair<CString, CString> CPPHtmlDrawer::NextDeclaration(const CString& declarations, int& pos)
{
    GetIndexNextAlphaNum(declarations, pos);
    const CString name = ReadUpTo(declarations, pos, " :");
    return {name, GetParameterString(declarations, pos)};
}

int CPPHtmlDrawer::GetCountOfChars(const CString& s, char ch)
{
    return std::ranges::count(s.View(), ch);
}

CString CPPHtmlDrawer::SearchNextTag(const CString& html, CString& tag, int& pos)
{
    tag.Empty();
    const CString text = ReadUpTo(html, pos, "<");
    if (pos == html.GetLength())
        return text;
    if (pos + 1 == html.GetLength() || html[pos + 1] == '<')
    {
        StepOver(html, pos, 2);
        return text + '<';
    }
    tag = GetTagBody(html, pos);
    return text;
}

CString CPPHtmlDrawer::GetTagBody(const CString& html, int& pos)
{
    StepOver(html, pos);
    const int start = pos;
    const int end = html.Find('>', start);
    if (end <= start)
        return {};
    pos = end + 1;
    return html.Mid(start, end - start);
}

CString CPPHtmlDrawer::SplitTag(CString& tag)
{
    int pos = 0;
    GetIndexNextChars(tag, pos, " =");
    CString attributes = tag.Mid(pos);
    tag.Truncate(pos);
    return attributes.TrimLeft(' ');
}

CString CPPHtmlDrawer::SearchPropertyOfTag(const CString& attrs, int& pos)
{
    GetIndexNextAlphaNum(attrs, pos);
    return GetNameOfTag(attrs, pos);
}

CString CPPHtmlDrawer::GetNameOfTag(const CString& s, int& pos)
{
    GetIndexNextNoChars(s, pos, " ");
    return ReadUpTo(s, pos, " =");
}

CString CPPHtmlDrawer::GetNextProperty(const CString& attrs, int& pos, CString& name)
{
    name = SearchPropertyOfTag(attrs, pos);
    if (!GetBeginParameter(attrs, pos, '='))
        return {};
    const char first = GetIndexNextNoChars(attrs, pos, " =");
    const bool quoted = first == '"' || first == '\'';
    if (quoted)
        ++pos;
    const CString value = ReadUpTo(attrs, pos, CString(quoted ? first : ' '));
    StepOver(attrs, pos);
    return value;
}

CPPHtmlDrawer::Attributes CPPHtmlDrawer::ReadAttributes(const CString& attrs)
{
    Attributes attributes;
    for (int pos = 0; GetIndexNextAlphaNum(attrs, pos);)
    {
        auto& [name, value] = attributes.emplace_back();
        value = GetNextProperty(attrs, pos, name);
    }
    return attributes;
}

CString CPPHtmlDrawer::FirstTagAttributes(const CString& markup)
{
    CString tag;
    int pos = 0;
    SearchNextTag(markup, tag, pos);
    return SplitTag(tag);
}

BOOL CPPHtmlDrawer::SearchTag(const CString& html, int& pos, LPCTSTR name)
{
    return !FindTag(html, pos, {name}).empty();
}

void CPPHtmlDrawer::SearchEndOfTable(const CString& html, int& pos)
{
    int depth = 1;
    for (std::string_view tag = kTable; depth > 0 && !tag.empty(); depth += tag == kTable ? 1 : -1)
    {
        StepOverTag(html, pos, tag);
        tag = FindTag(html, pos, {kTable, kTableEnd});
    }
}

void CPPHtmlDrawer::SearchEndOfRow(const CString& html, int& pos)
{
    int depth = 1;
    for (std::string_view tag = kRow; depth > 0 && !tag.empty();)
    {
        StepOverTag(html, pos, tag);
        tag = FindTag(html, pos, {kRow, kRowEnd, kTable});
        if (tag == kTable)
            SearchEndOfTable(html, pos);
        else
            depth += tag == kRow ? 1 : -1;
    }
}

void CPPHtmlDrawer::SearchEndOfCell(const CString& html, int& pos)
{
    StepOverTag(html, pos, kCell);
    while (FindTag(html, pos, {kCellEnd, kTable}) == kTable)
        SearchEndOfTable(html, pos);
}

std::vector<CString> CPPHtmlDrawer::SplitRows(const CString& table)
{
    std::vector<CString> rows;
    for (int pos = 0; FindTag(table, pos, {kRow}) == kRow; StepOverTag(table, pos, kRowEnd))
    {
        const int start = pos;
        SearchEndOfRow(table, pos);
        rows.push_back(table.Mid(start, pos - start));
    }
    return rows;
}

std::vector<CString> CPPHtmlDrawer::SplitCells(const CString& row)
{
    std::vector<CString> cells;
    for (int pos = 0; FindTag(row, pos, {kCell, kRowEnd}) == kCell;)
    {
        const int start = pos;
        SearchEndOfCell(row, pos);
        cells.push_back(row.Mid(start, pos - start));
    }
    return cells;
}
