// Enters the DLL's classes in the registry and with the filter mapper, and takes them out again.
#include "Server.h"

#include <platform/base/Scoped.h>

#include <shlwapi.h>

#include <string>

namespace
{

constexpr int kGuidTextLength = 39;
constexpr DWORD kLongestPath = 32768;
constexpr DWORD kPinsAsRegFilterPins = 1;

std::wstring ClassKey(const CLSID& classId)
{
    WCHAR text[kGuidTextLength];
    ::StringFromGUID2(classId, text, kGuidTextLength);
    return std::wstring(L"CLSID\\") + text;
}

std::wstring ModulePath()
{
    std::wstring path(kLongestPath, L'\0');
    path.resize(::GetModuleFileNameW(g_hInst, path.data(), kLongestPath));
    return path;
}

HRESULT SetText(const std::wstring& key, const WCHAR* name, const std::wstring& text)
{
    const DWORD error =
        ::SHSetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return HRESULT_FROM_WIN32(error);
}

HRESULT Register(const CFactoryTemplate& entry, IFilterMapper2& mapper)
{
    const std::wstring classKey = ClassKey(*entry.m_ClsID);
    const std::wstring serverKey = classKey + L"\\InprocServer32";
    HRESULT result = SetText(classKey, nullptr, entry.m_Name);
    if (SUCCEEDED(result))
        result = SetText(serverKey, nullptr, ModulePath());
    if (SUCCEEDED(result))
        result = SetText(serverKey, L"ThreadingModel", L"Both");

    const AMOVIESETUP_FILTER* const setup = entry.m_pAMovieSetup_Filter;
    if (FAILED(result) || !setup)
        return result;
    REGFILTER2 filter{kPinsAsRegFilterPins, setup->dwMerit};
    filter.cPins = setup->nPins;
    filter.rgPins = setup->lpPin;
    return mapper.RegisterFilter(*setup->clsID, setup->strName, nullptr, nullptr, nullptr, &filter);
}

HRESULT Unregister(const CFactoryTemplate& entry, IFilterMapper2& mapper)
{
    // The mapper fails for a filter that it does not know, which is as good as removed.
    if (entry.m_pAMovieSetup_Filter)
        mapper.UnregisterFilter(nullptr, nullptr, *entry.m_pAMovieSetup_Filter->clsID);
    const DWORD error = ::SHDeleteKeyW(HKEY_CLASSES_ROOT, ClassKey(*entry.m_ClsID).c_str());
    return error == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(error);
}

} // namespace

HRESULT AMovieDllRegisterServer2(BOOL registering)
{
    const HRESULT initialised = ::CoInitialize(nullptr);
    const qx::ScopeExit leaveCom([&] {
        if (SUCCEEDED(initialised))
            ::CoUninitialize();
    });

    CComPtr<IFilterMapper2> mapper;
    HRESULT result = mapper.CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER);
    for (const CFactoryTemplate& entry : g_Templates)
    {
        if (SUCCEEDED(result))
            result = registering ? Register(entry, *mapper) : Unregister(entry, *mapper);
    }
    return result;
}
