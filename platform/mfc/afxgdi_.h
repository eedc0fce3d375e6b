// GDI objects and device contexts.
//
// FromHandle gives the object that a handle is attached to, or else a temporary one that does not own the handle and
// lives until the thread's message loop is next idle.
#pragma once

#include <afx.h>

// Ties GDI handles to C++ objects, one handle to an object, and passes drawing calls on to GDI
// with that handle. The inline create functions hand the new handle to Attach, so a second
// creation on the same object replaces what it held. A device context works in the same way around
// m_hDC. Selecting a pen, brush, font or bitmap gives back the one selected before; the caller
// selects that one again before its own object goes away, because GDI should not be asked to
// delete an object that is still selected.
class CDC;
class CWnd;

class AFX_API CGdiObject : public CObject
{
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    static CGdiObject* FromHandle(HGDIOBJ object);
    // Reads the member directly, so the object must exist. For a pointer that may be null,
    // GetSafeHandle is the one to use.
    operator HGDIOBJ() const { return m_hObject; }
    // May be called on a null pointer.
    HGDIOBJ GetSafeHandle() const;

    // Takes ownership. An object that was attached before is deleted.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Gives the number of bytes written, or 0 on failure. The :: matters: without it the name
    // would find a member rather than the GDI function.
    int GetObject(int size, void* description) const { return ::GetObjectA(m_hObject, size, description); }

    HGDIOBJ m_hObject = nullptr;
};

// Gives a class its typed view of the untyped handle in the base. The cast is not checked, so the
// handle attached must be of the class's own kind. FromHandle hides the base's version, and
// CDC::Select works out the handle type from its signature. The default constructor is spelled out
// because a class that adds another constructor would otherwise lose it.
#define AFX_DECLARE_GDI_OBJECT(Class, Handle)                                                                          \
    DECLARE_DYNAMIC(Class)                                                                                             \
    Class() = default;                                                                                                 \
    static Class* FromHandle(Handle object);                                                                           \
    operator Handle() const                                                                                            \
    {                                                                                                                  \
        return static_cast<Handle>(m_hObject);                                                                         \
    }

class AFX_API CPen : public CGdiObject
{
public:
    AFX_DECLARE_GDI_OBJECT(CPen, HPEN);
    // A constructor cannot return the result of CreatePen, so test the handle afterwards to learn
    // whether there is a pen.
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }

    BOOL CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
};

class AFX_API CBitmap : public CGdiObject
{
public:
    AFX_DECLARE_GDI_OBJECT(CBitmap, HBITMAP);

    BOOL LoadBitmap(const char* name);
    BOOL LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEA(id)); }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
    }
    int GetBitmap(BITMAP* description) const { return GetObject(sizeof *description, description); }
    // The count is in bytes, and each row is padded to a multiple of two. A monochrome bitmap 17
    // pixels wide needs 3 bytes for its bits and so takes 4 bytes a row.
    DWORD GetBitmapBits(DWORD count, void* bits) const { return ::GetBitmapBits(*this, count, bits); }
};

class AFX_API CBrush : public CGdiObject
{
public:
    AFX_DECLARE_GDI_OBJECT(CBrush, HBRUSH);
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }

    BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
    // The pattern is dereferenced to get its handle, so it must not be null.
    BOOL CreatePatternBrush(CBitmap* pattern) { return Attach(::CreatePatternBrush(*pattern)); }
};

class AFX_API CFont : public CGdiObject
{
public:
    AFX_DECLARE_GDI_OBJECT(CFont, HFONT);

    BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
    // Height comes before width. A positive height is that of the character cell, a negative one
    // that of the characters without the internal leading. GDI picks the real font only when this
    // one is selected into a DC, so success here does not mean that the face exists.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const char* face)
    {
        return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // Heights are in tenths of a point, for the DC or else the screen.
    BOOL CreatePointFont(int height, const char* face, CDC* dc = nullptr);
    // The tenths go in lfHeight: 90 stands for 9 points, which is 12 pixels at 96 dots per inch.
    BOOL CreatePointFontIndirect(const LOGFONTA* font, CDC* dc = nullptr);
    int GetLogFont(LOGFONTA* font) const { return GetObject(sizeof *font, font); }
};

class AFX_API CPalette : public CGdiObject
{
public:
    AFX_DECLARE_GDI_OBJECT(CPalette, HPALETTE);

    // The structure has a variable length: palNumEntries entries must follow its header in the
    // same block of memory.
    BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
};

class AFX_API CRgn : public CGdiObject
{
public:
    AFX_DECLARE_GDI_OBJECT(CRgn, HRGN);

    // The right and bottom edges are outside the region. After CreateRectRgn(0, 0, 10, 10), the
    // point (9, 9) is inside and (10, 10) is not.
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL PtInRegion(POINT point) const { return ::PtInRegion(*this, point.x, point.y); }
};

// The output DC and the attribute DC are always the same one.
class AFX_API CDC : public CObject
{
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    ~CDC() override;

    static CDC* FromHandle(HDC dc);
    operator HDC() const { return m_hDC; }
    // May be called on a null pointer.
    HDC GetSafeHdc() const;

    BOOL Attach(HDC dc);
    HDC Detach();
    // A null model gives a memory DC that suits the screen. The new DC holds a monochrome bitmap
    // of one pixel, so a bitmap has to be selected before drawing into it is of use.
    BOOL CreateCompatibleDC(const CDC* model) { return Attach(::CreateCompatibleDC(model->GetSafeHdc())); }
    BOOL CreateDC(const char* driver, const char* device, const char* output, const void* settings)
    {
        return Attach(::CreateDCA(driver, device, output, static_cast<const DEVMODEA*>(settings)));
    }
    // Detach comes first, so that the object no longer holds the handle by the time GDI deletes
    // it. With no handle the result is FALSE and nothing is called.
    BOOL DeleteDC() { return m_hDC && ::DeleteDC(Detach()); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    // Gives the level to pass to RestoreDC, or 0 on failure. Restoring level 1 after two saves
    // drops both; -1 restores the latest one.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int state) { return ::RestoreDC(m_hDC, state); }

    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CPen* SelectObject(const CPen* pen) { return Select(pen); }
    CPen* SelectObject(CPen* pen) { return Select(pen); }
    CBrush* SelectObject(const CBrush* brush) { return Select(brush); }
    CBrush* SelectObject(CBrush* brush) { return Select(brush); }
    CFont* SelectObject(const CFont* font) { return Select(font); }
    CFont* SelectObject(CFont* font) { return Select(font); }
    CBitmap* SelectObject(const CBitmap* bitmap) { return Select(bitmap); }
    CBitmap* SelectObject(CBitmap* bitmap) { return Select(bitmap); }
    // GetSafeHandle gives an HGDIOBJ, so the inner call goes to the overload for raw handles and
    // not back to this one.
    CGdiObject* SelectObject(CGdiObject* object)
    {
        return CGdiObject::FromHandle(SelectObject(object->GetSafeHandle()));
    }
    CGdiObject* SelectStockObject(int index) { return CGdiObject::FromHandle(SelectObject(::GetStockObject(index))); }
    // Palettes have a GDI function of their own, as SelectObject does not accept them. The colours
    // take effect only with RealizePalette.
    CPalette* SelectPalette(const CPalette* palette, BOOL background)
    {
        return CPalette::FromHandle(
            ::SelectPalette(m_hDC, static_cast<HPALETTE>(palette->GetSafeHandle()), background));
    }
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }

    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    UINT SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }
    CPoint SetWindowOrg(int x, int y) { return Moved(::SetWindowOrgEx, x, y); }
    CPoint SetBrushOrg(int x, int y) { return Moved(::SetBrushOrgEx, x, y); }

    int GetClipBox(RECT* rect) const { return ::GetClipBox(m_hDC, rect); }
    // A null region passes a null handle, which removes the clipping. GDI copies the region, so
    // the caller still owns it and may delete it at once. Its coordinates are device units, unlike
    // those of the two functions below, which are logical.
    int SelectClipRgn(const CRgn* region) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(region->GetSafeHandle())); }
    int ExcludeClipRect(const RECT* r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int IntersectClipRect(const RECT* r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }

    CPoint MoveTo(int x, int y) { return Moved(::MoveToEx, x, y); }
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // The end point itself is not drawn: from (0, 0), LineTo(10, 0) with a thin pen sets the
    // pixels 0 to 9. The current position still moves to the end point, so joined lines leave no
    // gap.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(const RECT* r, POINT corner)
    {
        return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, corner.x, corner.y);
    }
    void FillRect(const RECT* rect, const CBrush* brush) { ::FillRect(m_hDC, rect, *brush); }
    void FrameRect(const RECT* rect, const CBrush* brush) { ::FrameRect(m_hDC, rect, *brush); }
    void InvertRect(const RECT* rect) { ::InvertRect(m_hDC, rect); }
    // Drawn by inversion, so a second call with the same rectangle removes the first.
    void DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
    // The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    BOOL DrawFrameControl(RECT* rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    // These leave the last colour behind as the background colour.
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
    static CBrush* GetHalftoneBrush();

    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
    COLORREF SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
    COLORREF SetPixel(POINT point, COLORREF colour) { return SetPixel(point.x, point.y, colour); }
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
    // The source may be null for an operation that reads none, such as BLACKNESS.
    BOOL BitBlt(int x, int y, int width, int height, const CDC* source, int fromX, int fromY, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, width, height, source->GetSafeHdc(), fromX, fromY, rop);
    }
    // If the source and target widths differ in sign, the image is mirrored from left to right;
    // the heights do the same from top to bottom.
    BOOL StretchBlt(int x, int y, int width, int height, const CDC* source, int fromX, int fromY, int fromWidth,
                    int fromHeight, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, width, height, source->GetSafeHdc(), fromX, fromY, fromWidth, fromHeight, rop);
    }

    BOOL TextOut(int x, int y, const char* text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const int* widths)
    {
        return ::ExtTextOutA(m_hDC, x, y, options, rect, text, length, widths);
    }
    // A length of -1 means that the text ends with a zero. With DT_CALCRECT nothing is drawn and
    // the rectangle is changed to fit the text.
    int DrawText(const char* text, int length, RECT* rect, UINT format)
    {
        return ::DrawTextA(m_hDC, text, length, rect, format);
    }
    int DrawText(const CString& text, RECT* rect, UINT format)
    {
        return DrawText(text, text.GetLength(), rect, format);
    }
    CSize GetTextExtent(const char* text, int length) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const { return ::GetTextMetricsA(m_hDC, metrics); }

    HDC m_hDC = nullptr;
    // Has to change together with m_hDC. The inline functions here use m_hDC alone.
    HDC m_hAttribDC = nullptr;

private:
    // Selects through the raw overload and wraps the previous object in the same class. The handle
    // type comes from the class's own FromHandle: for CPen that takes an HPEN, so Handle is HPEN.
    // A class without its own would find the base's, whose result does not convert to Object*.
    template <class Object>
    Object* Select(const Object* object)
    {
        using Handle = decltype(HandleTypeOf(&Object::FromHandle));
        return Object::FromHandle(static_cast<Handle>(SelectObject(object->GetSafeHandle())));
    }
    // Only declared, since it is used just inside decltype, where nothing is called.
    template <class Object, class Handle>
    static Handle HandleTypeOf(Object* (*)(Handle));

    // Serves the GDI functions that set a point and write the old one through their last
    // parameter. The result of the move is dropped, so a caller cannot see a failure.
    CPoint Moved(BOOL(WINAPI* move)(HDC, int, int, POINT*), int x, int y)
    {
        CPoint previous;
        move(m_hDC, x, y, &previous);
        return previous;
    }
};

// The client area of a window, or the screen for a null one.
class AFX_API CClientDC : public CDC
{
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(const CWnd* window);
    ~CClientDC() override;

protected:
    // ReleaseDC asks for the window as well as the DC, hence the handle kept here.
    HWND m_hWnd;
};

// A whole window with its frame, or the screen for a null one.
class AFX_API CWindowDC : public CDC
{
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(const CWnd* window);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

// For use while handling WM_PAINT. BeginPaint marks the window's update region as painted, so a
// second object for the same message would find nothing left to paint.
class AFX_API CPaintDC : public CDC
{
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(const CWnd* window);
    ~CPaintDC() override;

    // EndPaint needs the structure that BeginPaint filled. Its rcPaint is the part that needs
    // painting, which lets a handler skip the rest.
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};
