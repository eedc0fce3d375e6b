// The library as the COM server of its filter. ComServer.def exports the entry points under their plain names.
#include "WaveDump.h"

namespace
{

constexpr const WCHAR* kFilterName = L"QV wavedump filter";

WCHAR g_pinName[] = L"Input";
const AMOVIESETUP_MEDIATYPE kAnyType{&GUID_NULL, &GUID_NULL};
// Not rendered, an input, always there, and only one.
const AMOVIESETUP_PIN kPin{g_pinName, FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, L"Output", 1, &kAnyType};
const AMOVIESETUP_FILTER kFilter{&CLSID_WaveDump, kFilterName, MERIT_DO_NOT_USE, 1, &kPin};
const CFactoryTemplate kTemplates[] = {{kFilterName, &CLSID_WaveDump, CWaveDump::CreateInstance, nullptr, &kFilter}};

} // namespace

const std::span<const CFactoryTemplate> g_Templates = kTemplates;

const AMOVIESETUP_FILTER* CWaveDump::GetSetupData()
{
    return &kFilter;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** object)
{
    return AMovieDllGetClassObject(classId, iid, object);
}

STDAPI DllCanUnloadNow()
{
    return AMovieDllCanUnloadNow();
}

STDAPI DllRegisterServer()
{
    return AfxCallGuarded(E_OUTOFMEMORY, [] { return AMovieDllRegisterServer2(TRUE); });
}

STDAPI DllUnregisterServer()
{
    return AfxCallGuarded(E_OUTOFMEMORY, [] { return AMovieDllRegisterServer2(FALSE); });
}
