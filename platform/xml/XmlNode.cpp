#define QXXML_BUILD
#include "XmlNode.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace
{

// The parser compares every attribute with all those before it. Larger sets are read in pieces of this many, and
// their names are compared here.
constexpr size_t kAttributesPerPiece = 32;

// The attributes taken out of a tag with many, to be read in pieces.
struct LongTag
{
    // Among all elements, in the order of the text.
    size_t number;
    std::string name;
    std::vector<std::string_view> attributes;
};

struct LongTags
{
    std::vector<LongTag> elements;
    // The parser reads the attributes of an end tag too, and drops them.
    std::vector<LongTag> endTags;
};

// As the parser has them.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 128 || std::isalpha(u) || c == ':' || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

size_t SkipBlanks(std::string_view text, size_t p)
{
    while (p < text.size() && IsBlank(text[p]))
        ++p;
    return p;
}

// Where the name that starts at p ends; p when none starts there.
size_t SkipName(std::string_view text, size_t p)
{
    if (p >= text.size() || !IsNameStart(text[p]))
        return p;
    while (p < text.size() && IsNameChar(text[p]))
        ++p;
    return p;
}

struct Tag
{
    bool element;
    std::string_view name;
    std::vector<std::string_view> attributes;
    // Just after it.
    size_t end;
};

// A start or end tag from its '<', as the parser reads it; nothing when it is not plainly in that form.
std::optional<Tag> ReadTag(std::string_view text, size_t at)
{
    size_t p = SkipBlanks(text, at + 1);
    const bool endTag = p < text.size() && text[p] == '/';
    const size_t nameStart = p + endTag;
    p = SkipName(text, nameStart);
    if (p == nameStart)
        return std::nullopt;
    Tag tag{!endTag, text.substr(nameStart, p - nameStart), {}, 0};
    for (;;)
    {
        p = SkipBlanks(text, p);
        if (text.substr(p).starts_with('>') || (tag.element && text.substr(p).starts_with("/>")))
        {
            tag.end = text.find('>', p) + 1;
            return tag;
        }
        const size_t start = p;
        p = SkipBlanks(text, SkipName(text, p));
        if (p == start || p >= text.size() || text[p] != '=')
            return std::nullopt;
        p = SkipBlanks(text, p + 1);
        if (p >= text.size() || (text[p] != '"' && text[p] != '\''))
            return std::nullopt;
        const size_t close = text.find(text[p], p + 1);
        if (close == text.npos)
            return std::nullopt;
        p = close + 1;
        tag.attributes.push_back(text.substr(start, p - start));
    }
}

// Finds the tags with many attributes and gives the text without those attributes, which are kept beside.
// False when the text is not plainly made of tags in the parser's form; the parser then reads it as it stands.
bool TakeOutLongTags(std::string_view text, std::string& rest, LongTags& tags)
{
    constexpr std::pair<std::string_view, std::string_view> kSkipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    size_t at = 0, copied = 0, number = 0;
    while ((at = text.find('<', at)) != text.npos)
    {
        const auto skipped =
            std::ranges::find_if(kSkipped, [&](const auto& pair) { return text.substr(at).starts_with(pair.first); });
        if (skipped != std::end(kSkipped))
        {
            const size_t end = text.find(skipped->second, at + skipped->first.size());
            if (end == text.npos)
                break;
            at = end + skipped->second.size();
            continue;
        }
        std::optional<Tag> tag = ReadTag(text, at);
        if (!tag)
            return false;
        if (tag->attributes.size() > kAttributesPerPiece)
        {
            const std::string_view first = tag->attributes.front(), last = tag->attributes.back();
            rest.append(text.substr(copied, first.data() - text.data() - copied));
            copied = last.data() + last.size() - text.data();
            (tag->element ? tags.elements : tags.endTags)
                .push_back({number, std::string(tag->name), std::move(tag->attributes)});
        }
        number += tag->element;
        at = tag->end;
    }
    rest.append(text.substr(copied));
    return true;
}

CString ToAnsi(const char* text)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length == 0)
        return text;
    std::wstring wide(length, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    return wide.c_str();
}

// Reads the attributes of a long tag in pieces; false for a faulty one or a name given twice.
bool ReadLongTag(const LongTag& tag, _tagXMLNode& node)
{
    std::unordered_set<std::string> names;
    for (size_t first = 0; first < tag.attributes.size(); first += kAttributesPerPiece)
    {
        std::string piece = "<a";
        for (size_t i = first; i < std::min(first + kAttributesPerPiece, tag.attributes.size()); ++i)
            piece.append(" ").append(tag.attributes[i]);
        tinyxml2::XMLDocument document;
        if (document.Parse((piece + "/>").c_str()) != tinyxml2::XML_SUCCESS)
            return false;
        for (const tinyxml2::XMLAttribute* attribute = document.RootElement()->FirstAttribute(); attribute;
             attribute = attribute->Next())
        {
            if (!names.insert(attribute->Name()).second)
                return false;
            node.attributes.push_back({ToAnsi(attribute->Name()), ToAnsi(attribute->Value())});
        }
    }
    return true;
}

class TreeReader
{
public:
    explicit TreeReader(const LongTags& longTags) : m_longTags(longTags) {}

    // The parser limits the depth of a document, and with it this recursion.
    bool ReadElement(const tinyxml2::XMLElement& element, _tagXMLNode& node)
    {
        node.name = ToAnsi(element.Name());
        for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute;
             attribute = attribute->Next())
            node.attributes.push_back({ToAnsi(attribute->Name()), ToAnsi(attribute->Value())});
        if (m_nextLong < m_longTags.elements.size() && m_longTags.elements[m_nextLong].number == m_number)
        {
            const LongTag& tag = m_longTags.elements[m_nextLong++];
            if (tag.name != element.Name() || !ReadLongTag(tag, node))
                return false;
        }
        ++m_number;

        for (const tinyxml2::XMLNode* child = element.FirstChild(); child; child = child->NextSibling())
        {
            if (child->ToElement())
            {
                if (!ReadElement(*child->ToElement(), *node.children.emplace_back(std::make_unique<_tagXMLNode>())))
                    return false;
            }
            else if (child->ToText())
                node.value += ToAnsi(child->Value());
        }
        node.value.Trim();
        return true;
    }

    // The long tags of the elements after the root and of the end tags, which the parser would have refused just
    // the same.
    bool RestIsGood() const
    {
        _tagXMLNode unused;
        const auto good = [&](const LongTag& tag) { return ReadLongTag(tag, unused); };
        return std::all_of(m_longTags.elements.begin() + m_nextLong, m_longTags.elements.end(), good) &&
               std::ranges::all_of(m_longTags.endTags, good);
    }

private:
    const LongTags& m_longTags;
    size_t m_nextLong = 0;
    size_t m_number = 0;
};

void TakeOver(_tagXMLNode&& from, _tagXMLNode& to)
{
    to.name = std::move(from.name);
    to.value = std::move(from.value);
    to.attributes = std::move(from.attributes);
    to.children = std::move(from.children);
}

bool ReadDocument(std::string_view text, _tagXMLNode& node)
{
    // The parser ends a text at its first zero.
    text = text.substr(0, text.find('\0'));
    std::string rest;
    LongTags longTags;
    if (!TakeOutLongTags(text, rest, longTags))
    {
        rest = text;
        longTags = {};
    }
    tinyxml2::XMLDocument document;
    document.Parse(rest.data(), rest.size());
    if (document.Error() || !document.RootElement())
        return false;
    _tagXMLNode root;
    TreeReader reader(longTags);
    if (!reader.ReadElement(*document.RootElement(), root) || !reader.RestIsGood())
        return false;
    TakeOver(std::move(root), node);
    return true;
}

} // namespace

_tagXMLNode::_tagXMLNode() = default;

_tagXMLNode::_tagXMLNode(const _tagXMLNode& other) : name(other.name), value(other.value), attributes(other.attributes)
{
    for (const auto& child : other.children)
        children.push_back(std::make_unique<_tagXMLNode>(*child));
}

_tagXMLNode& _tagXMLNode::operator=(const _tagXMLNode& other)
{
    CopyBranch(&other);
    return *this;
}

_tagXMLNode::~_tagXMLNode() = default;

bool _tagXMLNode::Load(const char* text)
{
    return ReadDocument(text ? text : "", *this);
}

bool _tagXMLNode::LoadFile(const char* path)
{
    std::FILE* const file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    std::string text;
    char block[64 * 1024];
    for (size_t read; (read = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, read);
    const bool good = !std::ferror(file);
    std::fclose(file);
    return good && ReadDocument(text, *this);
}

void _tagXMLNode::CopyBranch(const _tagXMLNode* source)
{
    TakeOver(source ? _tagXMLNode(*source) : _tagXMLNode(), *this);
}

_tagXMLNode* _tagXMLNode::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? children[index].get() : nullptr;
}

_tagXMLNode* _tagXMLNode::GetChild(const char* childName) const
{
    const auto found = std::ranges::find_if(children, [=](const auto& child) { return child->name == childName; });
    return found != children.end() ? found->get() : nullptr;
}

const _tagXMLAttr* _tagXMLNode::GetAttr(const char* attributeName) const
{
    const auto found = std::ranges::find_if(attributes, [=](const auto& each) { return each.name == attributeName; });
    return found != attributes.end() ? &*found : nullptr;
}

const char* _tagXMLNode::GetAttrValue(const char* attributeName) const
{
    const _tagXMLAttr* const attribute = GetAttr(attributeName);
    return attribute ? attribute->value.GetString() : nullptr;
}
