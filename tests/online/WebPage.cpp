/*
 * Tests CWebPage against the JScript engine and on plain script text. The engine gets a minimal
 * site and a function to hold, and a hand-made COM object passes the engine's script object to the
 * page as an HTML document would. Calls then travel from the page through that object into the
 * engine and back. The engine must be closed before the site and the document go out of scope.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

#include <activscp.h>

namespace
{

// What a script engine asks of its host.
struct Site final : IActiveScriptSite
{
    STDMETHODIMP QueryInterface(REFIID id, void** object) override
    {
        *object = id == IID_IUnknown || id == IID_IActiveScriptSite ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // The site lives on the test's stack, so the counts are fixed and nothing is ever deleted.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
    // The engine has no need to ask for items, because the test adds no named ones.
    STDMETHODIMP GetItemInfo(LPCOLESTR, DWORD, IUnknown**, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    STDMETHODIMP OnScriptError(IActiveScriptError*) override { return S_OK; }
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }
};

// There is no HTML engine here, so this stands for a document. Only the slots that a CWebPage uses are filled:
// those of IUnknown, and get_Script after those of IDispatch.
struct Document
{
    static HRESULT WINAPI QueryInterface(Document* self, REFIID, void** object)
    {
        // Any interface is granted with the same pointer, and the reference is counted as COM
        // demands.
        return *object = self, AddRef(self), S_OK;
    }
    static ULONG WINAPI AddRef(Document* self) { return ++self->references; }
    static ULONG WINAPI Release(Document* self) { return --self->references; }
    static HRESULT WINAPI GetScript(Document* self, IDispatch** script)
    {
        // A null item name asks for the global object, which holds the functions of the script.
        return self->engine->GetScriptDispatch(nullptr, script);
    }

    // Slots 0 to 2 are IUnknown, 3 to 6 the four methods of IDispatch, and 7 is get_Script. A call
    // through an empty slot would crash.
    static inline void* slots[] = {(void*)QueryInterface, (void*)AddRef, (void*)Release, 0, 0, 0, 0, (void*)GetScript};

    // It must stay the first member, since a COM pointer leads to the address of the method table.
    void* table = slots;
    CComPtr<IActiveScript> engine;
    // Starts at 0, so it counts only what others hold.
    int references = 0;
};

TEST(WebPage, CallsAFunctionOfTheRealScriptEngine)
{
    ::CoInitialize(nullptr);
    // Declared first and thus run last, after the COM pointers below have been released.
    const qx::ScopeExit uninitialise(::CoUninitialize);
    Site site;
    Document document;
    CLSID jscript;
    ASSERT_EQ(::CLSIDFromProgID(L"JScript", &jscript), S_OK);
    ASSERT_EQ(document.engine.CoCreateInstance(jscript), S_OK);
    const qx::ScopeExit close([&] { document.engine->Close(); });
    const CComQIPtr<IActiveScriptParse> parser(document.engine);
    parser->InitNew();
    document.engine->SetScriptSite(&site);
    // Once the engine is started, parsed text runs at once, so the function exists when
    // ParseScriptText returns.
    document.engine->SetScriptState(SCRIPTSTATE_STARTED);
    ASSERT_EQ(parser->ParseScriptText(L"function join(a, b, c) { return a + b + c; }", 0, 0, 0, 0, 0, 0, 0, 0), S_OK);

    CWebPage page;
    EXPECT_FALSE(page.CallJScript("join"));
    EXPECT_EQ(page.GetLastError(), "JSCall Error:\nCannot GetScript");
    CComPtr<IDispatch> script;
    Document::GetScript(&document, &script);
    // The engine's global object is an IDispatch but no document, so it is turned down.
    EXPECT_FALSE(page.SetDocument(script));
    ASSERT_TRUE(page.SetDocument(reinterpret_cast<IDispatch*>(&document)));

    _variant_t result;
    // The copy has to share the document. The byte 0x80 is the euro sign in code page 1252, so the
    // result also proves the conversion to UTF-16 and the order of the arguments.
    ASSERT_TRUE(CWebPage(page).CallJScript("join", "a", "b", "\x80", &result));
    EXPECT_STREQ(result.bstrVal, L"ab\u20AC");
    EXPECT_FALSE(page.CallJScript("unknown", "a", &result));
    EXPECT_EQ(page.GetLastError().Find("JSCall Error:\n"), 0);
    // Null is reported as a failure but still lets go of the old document, which brings the count
    // to 0.
    EXPECT_FALSE(page.SetDocument(nullptr));
    EXPECT_EQ(document.references, 0);
}

TEST(WebPage, ScansTheFirstFunctionOutsideComments)
{
    CString code = "/* function old(a) */\nfunction add (x, y) {}";
    CStringArray parameters;
    EXPECT_EQ(CWebPage().ScanJScript(code, parameters), "add");
    EXPECT_EQ(std::vector(parameters.begin(), parameters.end()), (std::vector<CString>{"x", " y"}));
    // The first call has cut the function out of the text, so a second one finds none.
    EXPECT_EQ(CWebPage().ScanJScript(code, parameters), "");

    code = "a::b";
    EXPECT_EQ(GetNextToken(code, "::", false, false), "a");
    // Only one character of the separator is taken away, which leaves the second colon.
    EXPECT_EQ(code, ":b");
}

} // namespace
