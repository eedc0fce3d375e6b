#pragma once

#include <quillex/Export.h>

#include <afxwin.h>
#include <uxtheme.h>

// The visual-styles library, loaded at run time. Where it or one of its functions is missing, a member writes nothing
// and answers E_FAIL, null or zero (GetThemeSysColor: white). Every object holds a module reference of its own.
class QUILLEX_API CVisualStylesXP
{
public:
    CVisualStylesXP();
    CVisualStylesXP(const CVisualStylesXP& other);
    CVisualStylesXP& operator=(const CVisualStylesXP& other);
    ~CVisualStylesXP();

    HTHEME OpenThemeData(HWND window, const wchar_t* classList) const;
    HRESULT CloseThemeData(HTHEME theme) const;
    HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) const;
    HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, int length, DWORD flags,
                          DWORD moreFlags, const RECT* rect) const;
    HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                          RECT* content) const;
    HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const RECT* content,
                                     RECT* extent) const;
    HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, RECT* rect, THEMESIZE kind, SIZE* size) const;
    HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, int length, DWORD flags,
                               const RECT* bounds, RECT* extent) const;
    HRESULT GetThemeTextMetrics(HTHEME theme, HDC dc, int part, int state, TEXTMETRICA* metrics) const;
    HRESULT GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HRGN* region) const;
    HRESULT HitTestThemeBackground(HTHEME theme, HDC dc, int part, int state, DWORD options, const RECT* rect,
                                   HRGN region, POINT point, WORD* code) const;
    HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT* rect, UINT edge, UINT flags,
                          RECT* content) const;
    HRESULT DrawThemeIcon(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HIMAGELIST images,
                          int index) const;
    BOOL IsThemePartDefined(HTHEME theme, int part, int state) const;
    BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) const;
    HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour) const;
    HRESULT GetThemeMetric(HTHEME theme, HDC dc, int part, int state, int property, int* value) const;
    HRESULT GetThemeString(HTHEME theme, int part, int state, int property, wchar_t* buffer, int size) const;
    HRESULT GetThemeBool(HTHEME theme, int part, int state, int property, BOOL* value) const;
    HRESULT GetThemeInt(HTHEME theme, int part, int state, int property, int* value) const;
    HRESULT GetThemeEnumValue(HTHEME theme, int part, int state, int property, int* value) const;
    HRESULT GetThemePosition(HTHEME theme, int part, int state, int property, POINT* point) const;
    HRESULT GetThemeFont(HTHEME theme, HDC dc, int part, int state, int property, LOGFONTA* font) const;
    HRESULT GetThemeRect(HTHEME theme, int part, int state, int property, RECT* rect) const;
    HRESULT GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, RECT* rect,
                            MARGINS* margins) const;
    HRESULT GetThemeIntList(HTHEME theme, int part, int state, int property, INTLIST* list) const;
    HRESULT GetThemePropertyOrigin(HTHEME theme, int part, int state, int property, PROPERTYORIGIN* origin) const;
    HRESULT SetWindowTheme(HWND window, const wchar_t* subAppName, const wchar_t* subIdList) const;
    HRESULT GetThemeFilename(HTHEME theme, int part, int state, int property, wchar_t* buffer, int size) const;
    COLORREF GetThemeSysColor(HTHEME theme, int id) const;
    HBRUSH GetThemeSysColorBrush(HTHEME theme, int id) const;
    BOOL GetThemeSysBool(HTHEME theme, int id) const;
    int GetThemeSysSize(HTHEME theme, int id) const;
    HRESULT GetThemeSysFont(HTHEME theme, int id, LOGFONTA* font) const;
    HRESULT GetThemeSysString(HTHEME theme, int id, wchar_t* buffer, int size) const;
    HRESULT GetThemeSysInt(HTHEME theme, int id, int* value) const;
    BOOL IsThemeActive() const;
    BOOL IsAppThemed() const;
    HTHEME GetWindowTheme(HWND window) const;
    HRESULT EnableThemeDialogTexture(HWND window, DWORD flags) const;
    BOOL IsThemeDialogTextureEnabled(HWND window) const;
    DWORD GetThemeAppProperties() const;
    void SetThemeAppProperties(DWORD flags) const;
    HRESULT GetCurrentThemeName(wchar_t* file, int fileSize, wchar_t* colourName, int colourSize, wchar_t* sizeName,
                                int sizeSize) const;
    HRESULT GetThemeDocumentationProperty(const wchar_t* themeName, const wchar_t* property, wchar_t* buffer,
                                          int size) const;
    HRESULT DrawThemeParentBackground(HWND window, HDC dc, RECT* rect) const;
    HRESULT EnableTheming(BOOL enable) const;

private:
    void* GetProc(const char* name, void* fallback) const;

    qx::UniqueModule m_module;
};
