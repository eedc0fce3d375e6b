#include "State.h"

namespace
{

constexpr int kTenthsOfAPointPerInch = 720;

HandleMap<CGdiObject>& GdiObjects()
{
    return HandleMap<CGdiObject>::Instance();
}

template <class Object>
Object* GdiObjectFromHandle(HGDIOBJ handle)
{
    return GdiObjects().FromHandle<Object>(handle, [](Object& object, HGDIOBJ value) { object.m_hObject = value; });
}

} // namespace

IMPLEMENT_DYNCREATE(CGdiObject, CObject)

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    return GdiObjectFromHandle<CGdiObject>(object);
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    return IsNull(this) ? nullptr : m_hObject;
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    if (object != m_hObject)
        DeleteObject();
    GdiObjects().Set(m_hObject = object, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    GdiObjects().Remove(m_hObject, this);
    return std::exchange(m_hObject, nullptr);
}

BOOL CGdiObject::DeleteObject()
{
    return m_hObject && ::DeleteObject(Detach());
}

#define IMPLEMENT_GDI_OBJECT(Class, Handle)                                                                            \
    IMPLEMENT_DYNAMIC(Class, CGdiObject)                                                                               \
    Class* Class::FromHandle(Handle object)                                                                            \
    {                                                                                                                  \
        return GdiObjectFromHandle<Class>(object);                                                                     \
    }

IMPLEMENT_GDI_OBJECT(CPen, HPEN)
IMPLEMENT_GDI_OBJECT(CBitmap, HBITMAP)
IMPLEMENT_GDI_OBJECT(CBrush, HBRUSH)
IMPLEMENT_GDI_OBJECT(CFont, HFONT)
IMPLEMENT_GDI_OBJECT(CPalette, HPALETTE)
IMPLEMENT_GDI_OBJECT(CRgn, HRGN)

BOOL CBitmap::LoadBitmap(const char* name)
{
    return Attach(::LoadBitmapA(AfxFindResourceHandle(name, RT_BITMAP), name));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(*dc, width, height));
}

BOOL CFont::CreatePointFont(int height, const char* face, CDC* dc)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
    return CreatePointFontIndirect(&font, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* font, CDC* dc)
{
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : CClientDC(nullptr).GetDeviceCaps(LOGPIXELSY);
    LOGFONTA scaled = *font;
    scaled.lfHeight = -std::abs(::MulDiv(dpi, font->lfHeight, kTenthsOfAPointPerInch));
    return CreateFontIndirect(&scaled);
}

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::~CDC()
{
    DeleteDC();
}

CDC* CDC::FromHandle(HDC dc)
{
    return HandleMap<CDC>::Instance().FromHandle(
        dc, [](CDC& object, HDC value) { object.m_hDC = object.m_hAttribDC = value; });
}

HDC CDC::GetSafeHdc() const
{
    return IsNull(this) ? nullptr : m_hDC;
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc)
        return FALSE;
    Detach();
    HandleMap<CDC>::Instance().Set(m_hDC = m_hAttribDC = dc, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HandleMap<CDC>::Instance().Remove(m_hDC, this);
    m_hAttribDC = nullptr;
    return std::exchange(m_hDC, nullptr);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    SetBkColor(colour);
    ExtTextOut(0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour)
{
    FillSolidRect(CRect(x, y, x + width, y + height), colour);
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, width - 1, 1, topLeft);
    FillSolidRect(x, y, 1, height - 1, topLeft);
    FillSolidRect(x + width - 1, y, 1, height, bottomRight);
    FillSolidRect(x, y + height - 1, width, 1, bottomRight);
}

CBrush* CDC::GetHalftoneBrush()
{
    static const qx::UniqueGdi<HBRUSH> brush = [] {
        constexpr WORD kChequers[] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        const qx::UniqueGdi<HBITMAP> pattern(::CreateBitmap(8, 8, 1, 1, kChequers));
        return qx::UniqueGdi<HBRUSH>(::CreatePatternBrush(pattern.Get()));
    }();
    return CBrush::FromHandle(brush.Get());
}

CSize CDC::GetTextExtent(const char* text, int length) const
{
    CSize size;
    ::GetTextExtentPoint32A(m_hDC, text, length, &size);
    return size;
}

IMPLEMENT_DYNAMIC(CClientDC, CDC)

CClientDC::CClientDC(const CWnd* window) : m_hWnd(window->GetSafeHwnd())
{
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CWindowDC::CWindowDC(const CWnd* window) : m_hWnd(window->GetSafeHwnd())
{
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

IMPLEMENT_DYNAMIC(CPaintDC, CDC)

CPaintDC::CPaintDC(const CWnd* window) : m_hWnd(window->GetSafeHwnd())
{
    if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}
