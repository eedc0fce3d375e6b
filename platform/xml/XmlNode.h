#pragma once

#include <afx.h>

#include <memory>
#include <vector>

// Users inside the DLL and outside it see one declaration: the linker finds what has to be imported.
#ifdef QXXML_BUILD
#define QXXML_API __declspec(dllexport)
#else
#define QXXML_API
#endif

struct _tagXMLAttr
{
    CString name;
    CString value;
};

// An XML element, which owns its attributes and its child elements. Copies are deep, and names are compared exactly.
// One thread uses a tree at a time.
struct QXXML_API _tagXMLNode
{
    _tagXMLNode();
    _tagXMLNode(const _tagXMLNode& other);
    _tagXMLNode& operator=(const _tagXMLNode& other);
    virtual ~_tagXMLNode();

    // These make this node the document's root element, and leave it as it was when they fail. Texts in UTF-8 are
    // converted to the ANSI code page; any others are taken to be in it already.
    bool Load(const char* text);
    bool LoadFile(const char* path);
    // The source may be a part of this tree. Null empties the node.
    void CopyBranch(const _tagXMLNode* source);

    // What is absent gives null.

    int GetChildCount() const { return static_cast<int>(children.size()); }
    _tagXMLNode* GetChild(int index) const;
    // The first of that name.
    _tagXMLNode* GetChild(const char* childName) const;
    const _tagXMLAttr* GetAttr(const char* attributeName) const;
    const char* GetAttrValue(const char* attributeName) const;

    CString name;
    // The element's own text, without the white space around it.
    CString value;
    std::vector<_tagXMLAttr> attributes;
    std::vector<std::unique_ptr<_tagXMLNode>> children;
};
