#include "WebPage.h"

#include <quillex/foundation/Shell.h>

namespace
{

using UniqueBstr = qx::Unique<BSTR, ::SysFreeString>;

UniqueBstr BstrOf(const CString& text)
{
    const std::wstring wide = text.Wide();
    UniqueBstr bstr(::SysAllocStringLen(wide.data(), wide.size()));
    if (!bstr)
        AfxThrowMemoryException();
    return bstr;
}

CStringArray ArrayOf(std::initializer_list<CString> texts)
{
    CStringArray array;
    for (const CString& text : texts)
        array.Add(text);
    return array;
}

HRESULT Invoke(IDispatch& script, const CString& function, const CStringArray& parameters, _variant_t& result)
{
    const UniqueBstr name = BstrOf(function);
    BSTR names[] = {name.Get()};
    DISPID id = 0;
    if (const HRESULT found = script.GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id); FAILED(found))
        return found;

    // IDispatch takes the last argument first.
    std::vector<_variant_t> arguments(parameters.GetSize());
    for (auto argument = arguments.rbegin(); const CString& parameter : parameters)
    {
        argument->bstrVal = BstrOf(parameter).Release();
        argument++->vt = VT_BSTR;
    }
    DISPPARAMS call{.rgvarg = arguments.data(), .cArgs = arguments.size()};
    EXCEPINFO exception{};
    UINT badArgument = UINT(-1);
    const HRESULT invoked = script.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &call, &result, &exception, &badArgument);
    const UniqueBstr texts[] = {UniqueBstr(exception.bstrSource), UniqueBstr(exception.bstrDescription),
                                UniqueBstr(exception.bstrHelpFile)};
    return invoked;
}

CString NextWord(CString& code)
{
    return GetNextToken(code, " \n\r\t", false, true);
}

} // namespace

CWebPage::CWebPage() = default;
CWebPage::~CWebPage() = default;

void CWebPage::ShowError(const char* text)
{
    m_strError = CString("JSCall Error:\n") + text;
}

bool CWebPage::SetDocument(IDispatch* document)
{
    // The argument may be the present document, held by nothing else.
    const CComPtr<IDispatch> held(document);
    m_spDoc.Release();
    if (!document)
        return false;
    if (SUCCEEDED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&m_spDoc))))
        return true;
    ShowError("Failed to get HTML document COM object");
    return false;
}

bool CWebPage::GetJScript(CComPtr<IDispatch>& script)
{
    return m_spDoc && SUCCEEDED(m_spDoc->get_Script(&script));
}

bool CWebPage::GetJScripts(CComPtr<IHTMLElementCollection>& scripts)
{
    return m_spDoc && SUCCEEDED(m_spDoc->get_scripts(&scripts));
}

bool CWebPage::CallJScript(CString function, const CStringArray& parameters, _variant_t* result)
{
    CComPtr<IDispatch> script;
    if (!GetJScript(script) || !script)
    {
        ShowError("Cannot GetScript");
        return false;
    }
    _variant_t returned;
    if (const HRESULT error = Invoke(*script, function, parameters, returned); FAILED(error))
    {
        const CString text = SystemMessage(error);
        ShowError(text.IsEmpty() ? "FormatMessage Netive Error" : text.GetString());
        return false;
    }
    if (result)
        *result = returned;
    return true;
}

bool CWebPage::CallJScript(CString function, _variant_t* result)
{
    return CallJScript(function, CStringArray(), result);
}

bool CWebPage::CallJScript(CString function, CString first, _variant_t* result)
{
    return CallJScript(function, ArrayOf({first}), result);
}

bool CWebPage::CallJScript(CString function, CString first, CString second, _variant_t* result)
{
    return CallJScript(function, ArrayOf({first, second}), result);
}

bool CWebPage::CallJScript(CString function, CString first, CString second, CString third, _variant_t* result)
{
    return CallJScript(function, ArrayOf({first, second, third}), result);
}

CString CWebPage::ScanJScript(CString& code, CStringArray& parameters)
{
    parameters.RemoveAll();
    for (bool inComment = false; !code.IsEmpty();)
    {
        const CString word = NextWord(code);
        inComment = inComment ? word != "*/" : word == "/*";
        if (inComment || word != "function")
            continue;

        const CString name = GetNextToken(code, "(", true, true);
        CString list = GetNextToken(code, ")", true, true);
        for (CString parameter; !(parameter = GetNextToken(list, ",", false, true)).IsEmpty();)
            parameters.Add(parameter);
        return name;
    }
    return {};
}

CString GetNextToken(CString& text, CString delimiters, bool trim, bool anyOf)
{
    const int found = anyOf ? text.FindOneOf(delimiters) : text.Find(delimiters);
    CString token = found < 0 ? text : text.Left(found);
    text.Delete(0, token.GetLength() + 1);
    return trim ? token.Trim() : token;
}
