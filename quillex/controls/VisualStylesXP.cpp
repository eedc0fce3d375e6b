#include "VisualStylesXP.h"

#include <cstddef>
#include <cstring>

#define THEME_FUNCTION(name) reinterpret_cast<decltype(&::name)>(GetProc(#name, nullptr))

namespace
{

constexpr char kLibrary[] = "UxTheme.dll";

HRESULT Narrowed(HRESULT result, const LOGFONTW& wide, LOGFONTA* font)
{
    if (SUCCEEDED(result))
    {
        std::memcpy(font, &wide, offsetof(LOGFONTA, lfFaceName));
        ::lstrcpynA(font->lfFaceName, CString(wide.lfFaceName), LF_FACESIZE);
    }
    return result;
}

HRESULT Narrowed(HRESULT result, const TEXTMETRICW& wide, TEXTMETRICA* metrics)
{
    if (SUCCEEDED(result))
    {
        const auto narrow = [](WCHAR character) { return BYTE(std::min<WCHAR>(character, MAXBYTE)); };
        std::memcpy(metrics, &wide, offsetof(TEXTMETRICA, tmFirstChar));
        metrics->tmFirstChar = narrow(wide.tmFirstChar);
        metrics->tmLastChar = narrow(wide.tmLastChar);
        metrics->tmDefaultChar = narrow(wide.tmDefaultChar);
        metrics->tmBreakChar = narrow(wide.tmBreakChar);
        metrics->tmItalic = wide.tmItalic;
        metrics->tmUnderlined = wide.tmUnderlined;
        metrics->tmStruckOut = wide.tmStruckOut;
        metrics->tmPitchAndFamily = wide.tmPitchAndFamily;
        metrics->tmCharSet = wide.tmCharSet;
    }
    return result;
}

} // namespace

CVisualStylesXP::CVisualStylesXP() : m_module(::LoadLibraryA(kLibrary)) {}

CVisualStylesXP::CVisualStylesXP(const CVisualStylesXP& other)
{
    *this = other;
}

CVisualStylesXP& CVisualStylesXP::operator=(const CVisualStylesXP& other)
{
    m_module.Reset(other.m_module ? ::LoadLibraryA(kLibrary) : nullptr);
    return *this;
}

CVisualStylesXP::~CVisualStylesXP() = default;

void* CVisualStylesXP::GetProc(const char* name, void* fallback) const
{
    void* const function = qx::FindFunction<void*>(m_module.Get(), name);
    return function ? function : fallback;
}

HTHEME CVisualStylesXP::OpenThemeData(HWND window, const wchar_t* classList) const
{
    const auto function = THEME_FUNCTION(OpenThemeData);
    return function ? function(window, classList) : nullptr;
}

HRESULT CVisualStylesXP::CloseThemeData(HTHEME theme) const
{
    const auto function = THEME_FUNCTION(CloseThemeData);
    return function ? function(theme) : E_FAIL;
}

HRESULT CVisualStylesXP::DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                             const RECT* clip) const
{
    const auto function = THEME_FUNCTION(DrawThemeBackground);
    return function ? function(theme, dc, part, state, rect, clip) : E_FAIL;
}

HRESULT CVisualStylesXP::DrawThemeText(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, int length,
                                       DWORD flags, DWORD moreFlags, const RECT* rect) const
{
    const auto function = THEME_FUNCTION(DrawThemeText);
    return function ? function(theme, dc, part, state, text, length, flags, moreFlags, rect) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                                       RECT* content) const
{
    const auto function = THEME_FUNCTION(GetThemeBackgroundContentRect);
    return function ? function(theme, dc, part, state, bounds, content) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const RECT* content,
                                                  RECT* extent) const
{
    const auto function = THEME_FUNCTION(GetThemeBackgroundExtent);
    return function ? function(theme, dc, part, state, content, extent) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemePartSize(HTHEME theme, HDC dc, int part, int state, RECT* rect, THEMESIZE kind,
                                          SIZE* size) const
{
    const auto function = THEME_FUNCTION(GetThemePartSize);
    return function ? function(theme, dc, part, state, rect, kind, size) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, int length,
                                            DWORD flags, const RECT* bounds, RECT* extent) const
{
    const auto function = THEME_FUNCTION(GetThemeTextExtent);
    return function ? function(theme, dc, part, state, text, length, flags, bounds, extent) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeTextMetrics(HTHEME theme, HDC dc, int part, int state, TEXTMETRICA* metrics) const
{
    // The toolchain declares this one with the narrow structure.
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, TEXTMETRICW*);
    const auto function = reinterpret_cast<Function>(GetProc("GetThemeTextMetrics", nullptr));
    TEXTMETRICW wide{};
    return Narrowed(function && metrics ? function(theme, dc, part, state, &wide) : E_FAIL, wide, metrics);
}

HRESULT CVisualStylesXP::GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                                  HRGN* region) const
{
    const auto function = THEME_FUNCTION(GetThemeBackgroundRegion);
    return function ? function(theme, dc, part, state, rect, region) : E_FAIL;
}

HRESULT CVisualStylesXP::HitTestThemeBackground(HTHEME theme, HDC dc, int part, int state, DWORD options,
                                                const RECT* rect, HRGN region, POINT point, WORD* code) const
{
    const auto function = THEME_FUNCTION(HitTestThemeBackground);
    return function ? function(theme, dc, part, state, options, rect, region, point, code) : E_FAIL;
}

HRESULT CVisualStylesXP::DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT* rect, UINT edge,
                                       UINT flags, RECT* content) const
{
    const auto function = THEME_FUNCTION(DrawThemeEdge);
    return function ? function(theme, dc, part, state, rect, edge, flags, content) : E_FAIL;
}

HRESULT CVisualStylesXP::DrawThemeIcon(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HIMAGELIST images,
                                       int index) const
{
    const auto function = THEME_FUNCTION(DrawThemeIcon);
    return function ? function(theme, dc, part, state, rect, images, index) : E_FAIL;
}

BOOL CVisualStylesXP::IsThemePartDefined(HTHEME theme, int part, int state) const
{
    const auto function = THEME_FUNCTION(IsThemePartDefined);
    return function ? function(theme, part, state) : FALSE;
}

BOOL CVisualStylesXP::IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) const
{
    const auto function = THEME_FUNCTION(IsThemeBackgroundPartiallyTransparent);
    return function ? function(theme, part, state) : FALSE;
}

HRESULT CVisualStylesXP::GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour) const
{
    const auto function = THEME_FUNCTION(GetThemeColor);
    return function ? function(theme, part, state, property, colour) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeMetric(HTHEME theme, HDC dc, int part, int state, int property, int* value) const
{
    const auto function = THEME_FUNCTION(GetThemeMetric);
    return function ? function(theme, dc, part, state, property, value) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeString(HTHEME theme, int part, int state, int property, wchar_t* buffer,
                                        int size) const
{
    const auto function = THEME_FUNCTION(GetThemeString);
    return function ? function(theme, part, state, property, buffer, size) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeBool(HTHEME theme, int part, int state, int property, BOOL* value) const
{
    const auto function = THEME_FUNCTION(GetThemeBool);
    return function ? function(theme, part, state, property, value) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeInt(HTHEME theme, int part, int state, int property, int* value) const
{
    const auto function = THEME_FUNCTION(GetThemeInt);
    return function ? function(theme, part, state, property, value) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeEnumValue(HTHEME theme, int part, int state, int property, int* value) const
{
    const auto function = THEME_FUNCTION(GetThemeEnumValue);
    return function ? function(theme, part, state, property, value) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemePosition(HTHEME theme, int part, int state, int property, POINT* point) const
{
    const auto function = THEME_FUNCTION(GetThemePosition);
    return function ? function(theme, part, state, property, point) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeFont(HTHEME theme, HDC dc, int part, int state, int property, LOGFONTA* font) const
{
    const auto function = THEME_FUNCTION(GetThemeFont);
    LOGFONTW wide{};
    return Narrowed(function && font ? function(theme, dc, part, state, property, &wide) : E_FAIL, wide, font);
}

HRESULT CVisualStylesXP::GetThemeRect(HTHEME theme, int part, int state, int property, RECT* rect) const
{
    const auto function = THEME_FUNCTION(GetThemeRect);
    return function ? function(theme, part, state, property, rect) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, RECT* rect,
                                         MARGINS* margins) const
{
    const auto function = THEME_FUNCTION(GetThemeMargins);
    return function ? function(theme, dc, part, state, property, rect, margins) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeIntList(HTHEME theme, int part, int state, int property, INTLIST* list) const
{
    const auto function = THEME_FUNCTION(GetThemeIntList);
    return function ? function(theme, part, state, property, list) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemePropertyOrigin(HTHEME theme, int part, int state, int property,
                                                PROPERTYORIGIN* origin) const
{
    const auto function = THEME_FUNCTION(GetThemePropertyOrigin);
    return function ? function(theme, part, state, property, origin) : E_FAIL;
}

HRESULT CVisualStylesXP::SetWindowTheme(HWND window, const wchar_t* subAppName, const wchar_t* subIdList) const
{
    const auto function = THEME_FUNCTION(SetWindowTheme);
    return function ? function(window, subAppName, subIdList) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeFilename(HTHEME theme, int part, int state, int property, wchar_t* buffer,
                                          int size) const
{
    const auto function = THEME_FUNCTION(GetThemeFilename);
    return function ? function(theme, part, state, property, buffer, size) : E_FAIL;
}

COLORREF CVisualStylesXP::GetThemeSysColor(HTHEME theme, int id) const
{
    const auto function = THEME_FUNCTION(GetThemeSysColor);
    return function ? function(theme, id) : RGB(255, 255, 255);
}

HBRUSH CVisualStylesXP::GetThemeSysColorBrush(HTHEME theme, int id) const
{
    const auto function = THEME_FUNCTION(GetThemeSysColorBrush);
    return function ? function(theme, id) : nullptr;
}

BOOL CVisualStylesXP::GetThemeSysBool(HTHEME theme, int id) const
{
    const auto function = THEME_FUNCTION(GetThemeSysBool);
    return function ? function(theme, id) : FALSE;
}

int CVisualStylesXP::GetThemeSysSize(HTHEME theme, int id) const
{
    const auto function = THEME_FUNCTION(GetThemeSysSize);
    return function ? function(theme, id) : 0;
}

HRESULT CVisualStylesXP::GetThemeSysFont(HTHEME theme, int id, LOGFONTA* font) const
{
    const auto function = THEME_FUNCTION(GetThemeSysFont);
    LOGFONTW wide{};
    return Narrowed(function && font ? function(theme, id, &wide) : E_FAIL, wide, font);
}

HRESULT CVisualStylesXP::GetThemeSysString(HTHEME theme, int id, wchar_t* buffer, int size) const
{
    const auto function = THEME_FUNCTION(GetThemeSysString);
    return function ? function(theme, id, buffer, size) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeSysInt(HTHEME theme, int id, int* value) const
{
    const auto function = THEME_FUNCTION(GetThemeSysInt);
    return function ? function(theme, id, value) : E_FAIL;
}

BOOL CVisualStylesXP::IsThemeActive() const
{
    const auto function = THEME_FUNCTION(IsThemeActive);
    return function ? function() : FALSE;
}

BOOL CVisualStylesXP::IsAppThemed() const
{
    const auto function = THEME_FUNCTION(IsAppThemed);
    return function ? function() : FALSE;
}

HTHEME CVisualStylesXP::GetWindowTheme(HWND window) const
{
    const auto function = THEME_FUNCTION(GetWindowTheme);
    return function ? function(window) : nullptr;
}

HRESULT CVisualStylesXP::EnableThemeDialogTexture(HWND window, DWORD flags) const
{
    const auto function = THEME_FUNCTION(EnableThemeDialogTexture);
    return function ? function(window, flags) : E_FAIL;
}

BOOL CVisualStylesXP::IsThemeDialogTextureEnabled(HWND window) const
{
    const auto function = THEME_FUNCTION(IsThemeDialogTextureEnabled);
    return function ? function(window) : FALSE;
}

DWORD CVisualStylesXP::GetThemeAppProperties() const
{
    const auto function = THEME_FUNCTION(GetThemeAppProperties);
    return function ? function() : 0;
}

void CVisualStylesXP::SetThemeAppProperties(DWORD flags) const
{
    if (const auto function = THEME_FUNCTION(SetThemeAppProperties))
        function(flags);
}

HRESULT CVisualStylesXP::GetCurrentThemeName(wchar_t* file, int fileSize, wchar_t* colourName, int colourSize,
                                             wchar_t* sizeName, int sizeSize) const
{
    const auto function = THEME_FUNCTION(GetCurrentThemeName);
    return function ? function(file, fileSize, colourName, colourSize, sizeName, sizeSize) : E_FAIL;
}

HRESULT CVisualStylesXP::GetThemeDocumentationProperty(const wchar_t* themeName, const wchar_t* property,
                                                       wchar_t* buffer, int size) const
{
    const auto function = THEME_FUNCTION(GetThemeDocumentationProperty);
    return function ? function(themeName, property, buffer, size) : E_FAIL;
}

HRESULT CVisualStylesXP::DrawThemeParentBackground(HWND window, HDC dc, RECT* rect) const
{
    const auto function = THEME_FUNCTION(DrawThemeParentBackground);
    return function ? function(window, dc, rect) : E_FAIL;
}

HRESULT CVisualStylesXP::EnableTheming(BOOL enable) const
{
    const auto function = THEME_FUNCTION(EnableTheming);
    return function ? function(enable) : E_FAIL;
}
