// OLE drag-and-drop: data that a drag carries, the source that runs the drag, and the windows that take drops.
// Everything here runs on the thread of the windows involved, after AfxOleInit.
#pragma once

#include <afxwin.h>

#include <ole2.h>

using DROPEFFECT = DWORD;

// Initialises OLE for the calling thread; FALSE when that fails.
AFX_API BOOL AfxOleInit();

// The data of a drop, or of the clipboard, as its receiver reads it.
class AFX_API COleDataObject
{
public:
    COleDataObject() = default;
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;
    ~COleDataObject();

    void Attach(IDataObject* data, BOOL autoRelease = TRUE);
    IDataObject* Detach();
    void Release();
    BOOL AttachClipboard();

    BOOL IsDataAvailable(CLIPFORMAT format, FORMATETC* formatEtc = nullptr);
    BOOL GetData(CLIPFORMAT format, STGMEDIUM* medium, FORMATETC* formatEtc = nullptr);
    // A copy that the caller frees with GlobalFree; null when the data has no such format.
    HGLOBAL GetGlobalData(CLIPFORMAT format, FORMATETC* formatEtc = nullptr);

    IDataObject* m_lpDataObject = nullptr;
    BOOL m_bAutoRelease = TRUE;
};

// Decides when a drag starts, goes on, drops or is cancelled, and what the pointer shows meanwhile.
class AFX_API COleDropSource : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override;

    virtual SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState);
    virtual SCODE GiveFeedback(DROPEFFECT effect);
    // Holds the mouse until the pointer leaves m_rectStartDrag (TRUE), or the button is released or Escape pressed.
    virtual BOOL OnBeginDrag(CWnd* window);

    IDropSource* GetInterface() const;

    CRect m_rectStartDrag;
    BOOL m_bDragStarted = FALSE;
    DWORD m_dwButtonCancel = 0;
    DWORD m_dwButtonDrop = 0;

private:
    class Interface;
    Interface* m_interface;
};

// Data offered to a drop or the clipboard. Cached data belongs to the source, and to whoever still holds its
// interface when the source is gone.
class AFX_API COleDataSource : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;

    // Takes ownership of the global memory.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL global, FORMATETC* formatEtc = nullptr);
    void Empty();
    // The effect that the drop target chose; DROPEFFECT_NONE when the drag never started or was cancelled.
    DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT startDrag = nullptr, COleDropSource* dropSource = nullptr);
    BOOL SetClipboard();

    IDataObject* GetInterface() const;

private:
    class Interface;
    Interface* m_interface;
};

// Makes a window take drops; the handlers get points in its client coordinates.
class AFX_API COleDropTarget : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    BOOL Register(CWnd* window);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point);
    // (DROPEFFECT)-1 lets OnDrop decide.
    virtual DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT effect, DROPEFFECT allowed,
                                CPoint point);
    virtual void OnDragLeave(CWnd* window);

    HWND m_hWnd = nullptr;

private:
    class Interface;
    Interface* m_interface;
};
