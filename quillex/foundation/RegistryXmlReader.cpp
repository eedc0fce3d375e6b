#include "RegistryXml.h"

#include <afxwin.h>

#include <algorithm>

namespace RegistryXML
{

namespace
{

// A tab is not among them.
constexpr std::string_view kBlanks = " \r\n";
constexpr std::string_view kCommentStart = "!--";
constexpr std::string_view kCdataStart = "![CDATA[";
constexpr int kNextLine = -1;

} // namespace

XmlReader::XmlReader() = default;
XmlReader::~XmlReader() = default;

BOOL XmlReader::SetFile(const CString& name)
{
    if (!m_bOpen)
        m_fileName = name;
    return TRUE;
}

BOOL XmlReader::Close()
{
    m_file.Abort();
    m_bOpen = m_bShowErrors = FALSE;
    return TRUE;
}

void XmlReader::GetAttribute(CString& name, CString& value) const
{
    name = m_attributeName;
    value = m_attributeValue;
}

bool XmlReader::OpenFile()
{
    m_position = kNextLine;
    m_lineNumber = 0;
    m_bInComment = m_bInCdata = m_bInTag = m_bAfterEquals = m_bInText = m_bAtEnd = false;
    for (CString* text : {&m_error, &m_element, &m_text, &m_attributeName, &m_attributeValue, &m_declaration})
        text->Empty();
    m_bOpen = m_file.Open(m_fileName, CFile::modeRead | CFile::typeText | CFile::shareDenyNone);
    return m_bOpen;
}

bool XmlReader::ReadLine()
{
    if (!AfxCallGuarded([this] { m_bAtEnd = !m_file.ReadString(m_line); }) || m_bAtEnd)
        return false;
    ++m_lineNumber;
    m_position = 0;
    return true;
}

BOOL XmlReader::Read()
{
    if ((!m_bOpen && !OpenFile()) || (m_position == kNextLine && !ReadLine()))
        return FALSE;
    const int start = m_position;
    const bool wasInTag = m_bInTag;
    const char* const problem = Step();
    if (!problem)
        return TRUE;

    m_position = start;
    m_bInTag = wasInTag;
    m_error.Format("Parse error in line %d : (%s)", m_lineNumber, problem);
    if (m_bShowErrors)
        AfxMessageBox(m_error, MB_OK);
    return FALSE;
}

// Goes on to the first of the stops from `from` on, or to the line's end, and gives what it has passed.
CString XmlReader::TakeUpTo(std::string_view stops, size_t from)
{
    const CString taken(Rest().substr(0, Rest().find_first_of(stops, from)));
    m_position += taken.GetLength();
    return taken;
}

// False when nothing is left of the line.
bool XmlReader::SkipBlanks()
{
    m_position += static_cast<int>(std::min(Rest().find_first_not_of(kBlanks), Rest().size()));
    return !Rest().empty();
}

const char* XmlReader::Step()
{
    m_nodeType = XML_NONE;
    if (Rest().empty() || (m_bInTag && !m_bAfterEquals && !SkipBlanks()))
        m_position = kNextLine;
    else if (m_bInComment)
        StepInSection("-->", XML_COMMENT);
    else if (m_bInCdata)
        StepInSection("]]>", XML_CDATA);
    else if (m_bAfterEquals && !m_valueStart)
        BeginValue();
    else if (m_bAfterEquals)
        ContinueValue();
    else if (m_bInText)
        StepInText();
    else
        return StepAtMarkup();
    return nullptr;
}

void XmlReader::StepInSection(std::string_view end, XmlNodeType type)
{
    const size_t found = Rest().find(end);
    if (found == end.npos)
    {
        m_nodeType = type;
        m_position = m_line.GetLength();
        return;
    }
    m_position += static_cast<int>(found + end.size());
    CloseTag();
}

void XmlReader::CloseTag()
{
    m_bInComment = m_bInCdata = m_bInTag = m_bAfterEquals = false;
    m_bInText = true;
    m_text.Empty();
}

void XmlReader::BeginValue()
{
    if (!SkipBlanks())
        return;
    m_valueStart = m_line[m_position++];
    m_attributeValue = m_valueStart == '"' || m_valueStart == '\'' ? CString() : CString(m_valueStart);
}

void XmlReader::ContinueValue()
{
    const bool quoted = m_valueStart == '"' || m_valueStart == '\'';
    m_attributeValue += TakeUpTo(quoted ? std::string_view(&m_valueStart, 1) : "\"'\r\n>");
    if (Rest().empty())
    {
        m_attributeValue += "\r\n";
        return;
    }
    m_nodeType = XML_ATTRIBUTE;
    m_bAfterEquals = false;
    m_position += Rest().front() != '>';
}

void XmlReader::StepInText()
{
    m_text = TakeUpTo("\r\n<");
    if (!m_text.IsEmpty())
        m_nodeType = XML_TEXT;
    if (Rest().starts_with('<'))
        m_bInText = false;
    else if (!Rest().empty())
        ++m_position;
}

const char* XmlReader::StepAtMarkup()
{
    switch (Rest().front())
    {
    case '<':
        return m_bInTag ? "Bad '<' symbol" : OpenTag();
    case '?':
        ++m_position;
        return nullptr;
    case '/':
        m_nodeType = XML_END_ELEMENT;
        TakeUpTo(" \r\n>");
        return nullptr;
    case '>':
        CloseTag();
        ++m_position;
        return nullptr;
    }

    if (!m_bInTag)
        return "Syntax error";
    if (Rest().front() == '=')
    {
        m_bAfterEquals = true;
        m_valueStart = 0;
        ++m_position;
        return nullptr;
    }
    m_attributeName = TakeUpTo(" \r\n=>");
    m_attributeValue.Empty();
    return m_attributeName.IsEmpty() ? "Missing attribute name before '='" : nullptr;
}

const char* XmlReader::OpenTag()
{
    m_bInTag = true;
    ++m_position;
    if (!SkipBlanks())
        return "'<' symbol not allowed at the end of a line";

    m_bInComment = Rest().starts_with(kCommentStart);
    m_bInCdata = Rest().starts_with(kCdataStart);
    if (m_bInComment || m_bInCdata)
    {
        m_nodeType = m_bInComment ? XML_COMMENT : XML_CDATA;
        m_position += static_cast<int>((m_bInComment ? kCommentStart : kCdataStart).size());
        return nullptr;
    }

    m_element = TakeUpTo(" \r\n>/", Rest().starts_with('/') ? 1 : 0);
    if (m_element.IsEmpty())
        return "Empty element name";
    m_nodeType = m_element[0] == '/' ? XML_END_ELEMENT : XML_ELEMENT;
    if (m_element[0] == '/')
        m_element.Delete(0);
    else if (m_element[0] == '?' || m_element[0] == '!')
    {
        m_nodeType = XML_DECLARATION;
        m_declaration = std::exchange(m_element, CString());
    }
    return nullptr;
}

} // namespace RegistryXML
