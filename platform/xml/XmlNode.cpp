#define QXXML_BUILD
#include "XmlNode.h"

#include <tinyxml2.h>

#include <algorithm>

namespace
{

CString ToAnsi(const char* text)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length == 0)
        return text;
    std::wstring wide(length, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    return wide.c_str();
}

// The parser limits the depth of a document, and with it this recursion.
void ReadElement(const tinyxml2::XMLElement& element, _tagXMLNode& node)
{
    node.name = ToAnsi(element.Name());
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        node.attributes.push_back({ToAnsi(attribute->Name()), ToAnsi(attribute->Value())});

    for (const tinyxml2::XMLNode* child = element.FirstChild(); child; child = child->NextSibling())
    {
        if (child->ToElement())
            ReadElement(*child->ToElement(), *node.children.emplace_back(std::make_unique<_tagXMLNode>()));
        else if (child->ToText())
            node.value += ToAnsi(child->Value());
    }
    node.value.Trim();
}

void TakeOver(_tagXMLNode&& from, _tagXMLNode& to)
{
    to.name = std::move(from.name);
    to.value = std::move(from.value);
    to.attributes = std::move(from.attributes);
    to.children = std::move(from.children);
}

bool ReadDocument(const tinyxml2::XMLDocument& document, _tagXMLNode& node)
{
    if (document.Error() || !document.RootElement())
        return false;
    _tagXMLNode root;
    ReadElement(*document.RootElement(), root);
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
    tinyxml2::XMLDocument document;
    document.Parse(text ? text : "");
    return ReadDocument(document, *this);
}

bool _tagXMLNode::LoadFile(const char* path)
{
    tinyxml2::XMLDocument document;
    document.LoadFile(path ? path : "");
    return ReadDocument(document, *this);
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
