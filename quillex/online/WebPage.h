#pragma once

#include <quillex/Export.h>

#include <afx.h>
#include <atlcomcli.h>

#include <comdef.h>
#include <mshtml.h>

// Calls the script functions of an HTML document that the host shows. After false, GetLastError has the reason. Used
// on the document's thread; copies share the document.
class QUILLEX_API CWebPage
{
public:
    CWebPage();
    CWebPage(const CWebPage&) = default;
    CWebPage& operator=(const CWebPage&) = default;
    virtual ~CWebPage();

    // Null only lets go of the present document.
    bool SetDocument(IDispatch* document);
    // Adds no reference.
    IHTMLDocument2* GetHtmlDocument() const { return m_spDoc; }
    CString GetLastError() const { return m_strError; }
    bool GetJScript(CComPtr<IDispatch>& script);
    bool GetJScripts(CComPtr<IHTMLElementCollection>& scripts);

    // Consumes the code up to the end of its first function's parameters, and gives that function's name.
    CString ScanJScript(CString& code, CStringArray& parameters);

    bool CallJScript(CString function, const CStringArray& parameters, _variant_t* result = nullptr);
    bool CallJScript(CString function, _variant_t* result = nullptr);
    bool CallJScript(CString function, CString first, _variant_t* result = nullptr);
    bool CallJScript(CString function, CString first, CString second, _variant_t* result = nullptr);
    bool CallJScript(CString function, CString first, CString second, CString third, _variant_t* result = nullptr);

protected:
    void ShowError(const char* text);

    CComPtr<IHTMLDocument2> m_spDoc;
    CString m_strError;
};

// Takes the text up to the delimiters (any one of them, or all as one text) and one more character.
QUILLEX_API CString GetNextToken(CString& text, CString delimiters, bool trim, bool anyOf);
