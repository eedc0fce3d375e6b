// Settings and resources.
#include "PPHtmlDrawer.h"

#include <algorithm>
#include <cstddef>

namespace
{

// Sets up a drawer and fetches icons, bitmaps and strings from MFC's resource chain, from image
// files, or from a library, which is either named by a path or kept in m_hInstDll. The loaders
// answer an id of 0, an empty file path or a missing module with a null handle or an empty string.
// Image lists and libraries sit in shared pointers whose deleters decide what the last owner
// frees, so replacing one in a drawer leaves its copies with the old one.
constexpr int kDefaultShadowOffset = 4;

// The library at a path, for one look at its resources, or without a path the drawer's own.
class ResourceModule
{
public:
    ResourceModule(const char* path, HINSTANCE own) : m_module(own)
    {
        if (!path || !*path)
            return;
        // Markup chooses the path, so none of the library's code may run.
        m_loaded.Reset(::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        // A library that fails to load leaves null here, so there is no fall-back to the drawer's
        // own module.
        m_module = m_loaded.Get();
    }

    operator HINSTANCE() const { return m_module; }

private:
    HINSTANCE m_module;
    qx::UniqueModule m_loaded;
};

HANDLE LoadImageResource(HINSTANCE module, DWORD id, UINT type, CSize size, UINT flags)
{
    // A size of 0 x 0 keeps the resource's own size, because the callers do not pass
    // LR_DEFAULTSIZE.
    return module && id ? ::LoadImageA(module, MAKEINTRESOURCEA(id), type, size.cx, size.cy, flags) : nullptr;
}

HANDLE LoadImageFile(const char* path, UINT type, CSize size, UINT flags)
{
    return path && *path ? ::LoadImageA(nullptr, path, type, size.cx, size.cy, flags | LR_LOADFROMFILE) : nullptr;
}

} // namespace

CPPHtmlDrawer::CPPHtmlDrawer()
{
    SetListOfTags();
    SetListSpecChars();
    SetTableOfColors();
    SetDefaultCursor();
    // The shadow fields have no initial values in the class, so the constructor has to make this
    // call.
    SetImageShadow(kDefaultShadowOffset, kDefaultShadowOffset);
    SetDefaultCssStyles();
}

CPPHtmlDrawer::CPPHtmlDrawer(const CPPHtmlDrawer&) = default;
CPPHtmlDrawer& CPPHtmlDrawer::operator=(const CPPHtmlDrawer&) = default;
CPPHtmlDrawer::~CPPHtmlDrawer() = default;

void CPPHtmlDrawer::SetImageShadow(int nOffsetX, int nOffsetY, BYTE nDarkness, BOOL bGradient, int nDepthX, int nDepthY)
{
    m_nShadowOffsetX = nOffsetX;
    m_nShadowOffsetY = nOffsetY;
    // The darkness is a percentage, and the cap keeps the level below from going negative. 0 gives
    // white, 100 black, and 50 gives 127.5, which MulDiv rounds to 128.
    m_nShadowDarkness = std::min<BYTE>(nDarkness, 100);
    m_bGradientShadow = bGradient;
    m_nShadowDepthX = nDepthX;
    m_nShadowDepthY = nDepthY;
    const int level = ::MulDiv(255, 100 - m_nShadowDarkness, 100);
    m_crShadow = RGB(level, level, level);
}

void CPPHtmlDrawer::SetImageList(HBITMAP hBitmap, int cx, int cy, int nCount, COLORREF crMask)
{
    // The old list goes first, so a null bitmap or a failed creation leaves the drawer without
    // one.
    m_hImageList.reset();
    if (!hBitmap)
        return;
    ::InitCommonControls();
    const HIMAGELIST list = ::ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, nCount, 1);
    if (!list)
        return;
    m_hImageList.reset(list, ::ImageList_Destroy);
    m_szImageList = {cx, cy};
    // Adding a bitmap blackens its transparent pixels.
    const qx::UniqueGdi<HBITMAP> copy(HBITMAP(::CopyImage(hBitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ::ImageList_AddMasked(list, copy.Get(), crMask);
}

void CPPHtmlDrawer::SetImageList(UINT nIdBitmap, int cx, int cy, int nCount, COLORREF crMask)
{
    // The list takes its pictures from a copy, so this bitmap can be destroyed on return. A
    // missing resource gives null and thus drops the list.
    const qx::UniqueGdi<HBITMAP> bitmap(GetBitmapFromResources(nIdBitmap));
    SetImageList(bitmap.Get(), cx, cy, nCount, crMask);
}

void CPPHtmlDrawer::SetResourceDll(HINSTANCE hInstDll)
{
    // The empty deleter leaves the module to the host. A library loaded earlier is still freed
    // here if no copy of the drawer holds it.
    m_hInstDll.reset(hInstDll, [](HINSTANCE) {});
    m_bFreeInstDll = FALSE;
}

void CPPHtmlDrawer::LoadResourceDll(LPCTSTR lpszPathDll, DWORD dwFlags)
{
    if (m_hInstDll && !m_bFreeInstDll)
        return;
    // The new library is loaded before the old one is released, so loading the same path again
    // does not unload it in between. A null path or a failure leaves none.
    const HINSTANCE module = lpszPathDll ? ::LoadLibraryExA(lpszPathDll, nullptr, dwFlags) : nullptr;
    m_hInstDll = module ? Shared<HINSTANCE>(module, ::FreeLibrary) : nullptr;
    m_bFreeInstDll = module != nullptr;
}

CString CPPHtmlDrawer::GetResCommandPrompt(UINT nID, UINT nNumParam)
{
    const CString text = GetStringFromResource(nID);
    CString line;
    if (nNumParam <= UINT(text.GetLength()))
        AfxExtractSubString(line, text, nNumParam);
    return line;
}

HICON CPPHtmlDrawer::GetIconFromResources(DWORD nID, int cx, int cy)
{
    // Icons are looked up by their group, which is the resource that LoadImage expects for an icon
    // id.
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(nID), RT_GROUP_ICON);
    return HICON(LoadImageResource(module, nID, IMAGE_ICON, {cx, cy}, LR_DEFAULTCOLOR));
}

HICON CPPHtmlDrawer::GetIconFromFile(LPCTSTR path, int cx, int cy)
{
    return HICON(LoadImageFile(path, IMAGE_ICON, {cx, cy}, LR_DEFAULTCOLOR));
}

HICON CPPHtmlDrawer::GetIconFromDll(DWORD nID, int cx, int cy, LPCTSTR path) const
{
    // The temporary module lives until the end of this statement, and the icon is no shared one,
    // so it outlasts the library.
    return HICON(LoadImageResource(ResourceModule(path, m_hInstDll.get()), nID, IMAGE_ICON, {cx, cy}, LR_DEFAULTCOLOR));
}

HBITMAP CPPHtmlDrawer::GetBitmapFromResources(DWORD nID)
{
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(nID), RT_BITMAP);
    return HBITMAP(LoadImageResource(module, nID, IMAGE_BITMAP, {}, LR_CREATEDIBSECTION));
}

HBITMAP CPPHtmlDrawer::GetBitmapFromFile(LPCTSTR path)
{
    return HBITMAP(LoadImageFile(path, IMAGE_BITMAP, {}, LR_CREATEDIBSECTION));
}

HBITMAP CPPHtmlDrawer::GetBitmapFromDll(DWORD nID, LPCTSTR path) const
{
    const ResourceModule module(path, m_hInstDll.get());
    return HBITMAP(LoadImageResource(module, nID, IMAGE_BITMAP, {}, LR_CREATEDIBSECTION));
}

CString CPPHtmlDrawer::GetStringFromResource(DWORD nID)
{
    CString text;
    if (nID)
        text.LoadString(nID);
    return text;
}

CString CPPHtmlDrawer::GetStringFromDll(DWORD nID, LPCTSTR path) const
{
    CString text;
    // The module stays loaded until the if statement ends, by which time the text has been copied.
    if (const ResourceModule module(path, m_hInstDll.get()); module && nID)
        text.LoadString(module, nID);
    return text;
}

LOGFONT* CPPHtmlDrawer::GetSystemToolTipFont()
{
    static LOGFONT font;
    // The size that every version of Windows accepts.
    NONCLIENTMETRICSA metrics{.cbSize = offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA)};
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        return nullptr;
    // Windows uses the status font for tooltips too. Each successful call overwrites the record,
    // so callers that need to keep a font must copy it.
    font = metrics.lfStatusFont;
    return &font;
}
