// XML registry files, in UTF-8:
//
//   <k name="HKEY_CURRENT_USER"><k name="Software\Maker">
//     <v name="Width" value="0x00000320" type="REG_DWORD"/>
//   </k></k>
//
// A value's attributes must come in that order. Binary data is written as "01,02,ff", the strings of a REG_MULTI_SZ
// one a line, and the default value's name as "(Default)".
#pragma once

#include <quillex/Export.h>

#include <afx.h>

namespace RegistryXML
{

enum XmlNodeType
{
    XML_NONE,
    XML_ELEMENT,
    XML_END_ELEMENT,
    XML_ATTRIBUTE,
    XML_TEXT,
    XML_DECLARATION,
    XML_COMMENT,
    XML_CDATA
};

// Reads a file line by line, and takes one small step through it for each Read. Names and values are not decoded.
class QUILLEX_API XmlReader
{
public:
    XmlReader();
    virtual ~XmlReader();

    // Ignored while a file is open.
    BOOL SetFile(const CString& name);
    void SetShowErrors(BOOL show) { m_bShowErrors = show; }
    // FALSE at the end of the file, when it cannot be read, and for a syntax error.
    virtual BOOL Read();
    // After Read has given FALSE: the whole file has been read, and it did not end inside a tag.
    bool EndedWell() const { return m_bAtEnd && !m_bInTag; }
    BOOL Close();

    int GetNodeType() const { return m_nodeType; }
    void GetName(CString& name) const { name = m_element; }
    void GetAttribute(CString& name, CString& value) const;
    CString GetText() const { return m_text; }
    CString GetDeclaration() const { return m_declaration; }
    CString GetErrorText() const { return m_error; }

private:
    bool OpenFile();
    bool ReadLine();
    std::string_view Rest() const { return m_line.View().substr(m_position); }
    CString TakeUpTo(std::string_view stops, size_t from = 0);
    bool SkipBlanks();

    // These that give a text give the message of a syntax error, or null.
    const char* Step();
    const char* StepAtMarkup();
    const char* OpenTag();
    void CloseTag();
    void StepInSection(std::string_view end, XmlNodeType type);
    void BeginValue();
    void ContinueValue();
    void StepInText();

    CStdioFile m_file;
    BOOL m_bOpen = FALSE;
    CString m_fileName;
    BOOL m_bShowErrors = FALSE;
    CString m_error;
    CString m_line;
    // -1 when the next line is due.
    int m_position = -1;
    int m_lineNumber = 0;
    XmlNodeType m_nodeType = XML_NONE;
    CString m_element;
    CString m_text;
    CString m_attributeName;
    CString m_attributeValue;
    CString m_declaration;
    bool m_bInComment = false;
    bool m_bInCdata = false;
    bool m_bInTag = false;
    bool m_bAfterEquals = false;
    bool m_bInText = false;
    bool m_bAtEnd = false;
    // The first character of the value that is being read, or 0 before it.
    char m_valueStart = 0;
};

// Creates the file's keys and writes its values. FALSE when the file cannot be read, is malformed or cut off, or names
// a key that cannot be made; what has been written by then stays. Errors are shown in message boxes.
QUILLEX_API BOOL ImportFile(XmlReader& reader, const CString& path);
// The same walk without writing anything. FALSE also for a file without any key.
QUILLEX_API BOOL CheckFile(XmlReader& reader, const CString& path);

} // namespace RegistryXML
