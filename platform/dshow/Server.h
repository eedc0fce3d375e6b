// What a DLL needs to serve its filters through COM.
#pragma once

#include <platform/dshow/Unknown.h>

#include <span>

using AMOVIESETUP_MEDIATYPE = REGPINTYPES;
using AMOVIESETUP_PIN = REGFILTERPINS;

// What the filter mapper is told about a filter.
struct AMOVIESETUP_FILTER
{
    const CLSID* clsID;
    const WCHAR* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};

// One class of the DLL. The last two members may be null.
struct CFactoryTemplate
{
    const WCHAR* m_Name;
    const CLSID* m_ClsID;
    CUnknown*(WINAPI* m_lpfnNew)(IUnknown* outer, HRESULT* result);
    void(CALLBACK* m_lpfnInit)(BOOL loading, const CLSID* classId);
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;
};

// The DLL defines this.
extern const std::span<const CFactoryTemplate> g_Templates;
// The module whose file is registered as the server.
extern HINSTANCE g_hInst;

// For DllMain, on process attach.
BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, void* reserved);

// The bodies of the four COM entry points.
HRESULT AMovieDllGetClassObject(REFCLSID classId, REFIID iid, void** object);
HRESULT AMovieDllCanUnloadNow();
HRESULT AMovieDllRegisterServer2(BOOL registering);
