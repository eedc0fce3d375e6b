// OLE drag-and-drop. Each framework object keeps a COM object of its own, which may outlive it: whoever still holds
// the interface then gets failures, never a dangling object.
#include "State.h"

#include <afxole.h>
#include <shlobj.h>

#include <vector>

namespace
{

template <class Interface>
class ComObject : public Interface
{
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (!::IsEqualIID(iid, IID_IUnknown) && !::IsEqualIID(iid, m_iid))
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = ::InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return left;
    }

protected:
    explicit ComObject(REFIID iid) : m_iid(iid) {}
    virtual ~ComObject() = default;

private:
    const IID& m_iid;
    LONG m_references = 1;
};

FORMATETC GlobalFormat(CLIPFORMAT format, const FORMATETC* given)
{
    return given ? *given : FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

CPoint ClientPoint(HWND window, POINTL point)
{
    CPoint client(point.x, point.y);
    ::ScreenToClient(window, &client);
    return client;
}

} // namespace

BOOL AfxOleInit()
{
    return SUCCEEDED(::OleInitialize(nullptr));
}

// The data object

COleDataObject::~COleDataObject()
{
    Release();
}

void COleDataObject::Attach(IDataObject* data, BOOL autoRelease)
{
    Release();
    m_lpDataObject = data;
    m_bAutoRelease = autoRelease;
}

IDataObject* COleDataObject::Detach()
{
    return std::exchange(m_lpDataObject, nullptr);
}

void COleDataObject::Release()
{
    if (IDataObject* const data = Detach(); data && m_bAutoRelease)
        data->Release();
}

BOOL COleDataObject::AttachClipboard()
{
    IDataObject* data = nullptr;
    if (FAILED(::OleGetClipboard(&data)))
        return FALSE;
    Attach(data, TRUE);
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, FORMATETC* formatEtc)
{
    FORMATETC wanted = GlobalFormat(format, formatEtc);
    wanted.tymed = formatEtc ? formatEtc->tymed : TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_FILE;
    return m_lpDataObject && m_lpDataObject->QueryGetData(&wanted) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT format, STGMEDIUM* medium, FORMATETC* formatEtc)
{
    FORMATETC wanted = GlobalFormat(format, formatEtc);
    return m_lpDataObject && SUCCEEDED(m_lpDataObject->GetData(&wanted, medium));
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, FORMATETC* formatEtc)
{
    STGMEDIUM medium{};
    if (!GetData(format, &medium, formatEtc))
        return nullptr;
    if (medium.tymed != TYMED_HGLOBAL)
    {
        ::ReleaseStgMedium(&medium);
        return nullptr;
    }
    if (!medium.pUnkForRelease)
        return medium.hGlobal;
    // The memory is still the sender's: the caller gets a copy.
    const HGLOBAL copy = ::OleDuplicateData(medium.hGlobal, format, GMEM_MOVEABLE);
    ::ReleaseStgMedium(&medium);
    return copy;
}

// The drop source

class COleDropSource::Interface : public ComObject<IDropSource>
{
public:
    explicit Interface(COleDropSource* owner) : ComObject(IID_IDropSource), m_owner(owner) {}

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override
    {
        if (!m_owner)
            return DRAGDROP_S_CANCEL;
        return AfxCallGuarded(DRAGDROP_S_CANCEL, [&] { return m_owner->QueryContinueDrag(escapePressed, keyState); });
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override
    {
        if (!m_owner)
            return DRAGDROP_S_USEDEFAULTCURSORS;
        return AfxCallGuarded(DRAGDROP_S_USEDEFAULTCURSORS, [&] { return m_owner->GiveFeedback(effect); });
    }

    COleDropSource* m_owner;
};

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

COleDropSource::COleDropSource() : m_interface(new Interface(this)) {}

COleDropSource::~COleDropSource()
{
    m_interface->m_owner = nullptr;
    m_interface->Release();
}

IDropSource* COleDropSource::GetInterface() const
{
    return m_interface;
}

SCODE COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    if (escapePressed || (keyState & m_dwButtonCancel))
        return DRAGDROP_S_CANCEL;
    return (keyState & m_dwButtonDrop) ? S_OK : DRAGDROP_S_DROP;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

BOOL COleDropSource::OnBeginDrag(CWnd* window)
{
    const bool right = ::GetKeyState(VK_RBUTTON) < 0 && ::GetKeyState(VK_LBUTTON) >= 0;
    m_dwButtonDrop = right ? MK_RBUTTON : MK_LBUTTON;
    m_dwButtonCancel = right ? MK_LBUTTON : MK_RBUTTON;
    m_bDragStarted = FALSE;
    if (!window)
        return FALSE;

    const UINT release = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    window->SetCapture();
    while (CWnd::GetCapture() == window && !m_bDragStarted)
    {
        MSG message;
        if (!::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            ::WaitMessage();
            continue;
        }
        if (message.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (message.message == release || (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE))
            break;
        if (message.message == WM_MOUSEMOVE)
            m_bDragStarted = !m_rectStartDrag.PtInRect(message.pt);
        else if (message.message != WM_KEYDOWN && message.message != WM_KEYUP)
        {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
    if (CWnd::GetCapture() == window)
        ::ReleaseCapture();
    return m_bDragStarted;
}

// The data source

class COleDataSource::Interface : public ComObject<IDataObject>
{
public:
    Interface() : ComObject(IID_IDataObject) {}
    ~Interface() override { Empty(); }

    void Cache(const FORMATETC& format, HGLOBAL global)
    {
        for (Entry& entry : m_entries)
        {
            if (entry.format.cfFormat == format.cfFormat && entry.format.dwAspect == format.dwAspect)
            {
                ::GlobalFree(std::exchange(entry.global, global));
                return;
            }
        }
        m_entries.push_back({format, global});
    }

    void Empty()
    {
        for (const Entry& entry : m_entries)
            ::GlobalFree(entry.global);
        m_entries.clear();
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        const Entry* const entry = Find(format);
        if (!entry || !medium)
            return DV_E_FORMATETC;
        const HGLOBAL copy = ::OleDuplicateData(entry->global, entry->format.cfFormat, GMEM_MOVEABLE);
        if (!copy)
            return E_OUTOFMEMORY;
        *medium = {};
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override { return Find(format) ? S_OK : DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out)
            out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override
    {
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> list;
        for (const Entry& entry : m_entries)
            list.push_back(entry.format);
        return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(list.size()), list.data(), formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    struct Entry
    {
        FORMATETC format;
        HGLOBAL global;
    };

    const Entry* Find(const FORMATETC* format) const
    {
        if (!format)
            return nullptr;
        for (const Entry& entry : m_entries)
            if (entry.format.cfFormat == format->cfFormat && entry.format.dwAspect == format->dwAspect &&
                (format->tymed & TYMED_HGLOBAL))
                return &entry;
        return nullptr;
    }

    std::vector<Entry> m_entries;
};

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

COleDataSource::COleDataSource() : m_interface(new Interface) {}

COleDataSource::~COleDataSource()
{
    m_interface->Release();
}

IDataObject* COleDataSource::GetInterface() const
{
    return m_interface;
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL global, FORMATETC* formatEtc)
{
    FORMATETC cached = GlobalFormat(format, formatEtc);
    cached.tymed = TYMED_HGLOBAL;
    m_interface->Cache(cached, global);
}

void COleDataSource::Empty()
{
    m_interface->Empty();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT startDrag, COleDropSource* dropSource)
{
    COleDropSource defaultSource;
    if (!dropSource)
        dropSource = &defaultSource;

    CPoint pointer;
    ::GetCursorPos(&pointer);
    CRect start(pointer, pointer);
    if (startDrag)
        start = *startDrag;
    else
        start.InflateRect(::GetSystemMetrics(SM_CXDRAG), ::GetSystemMetrics(SM_CYDRAG));
    dropSource->m_rectStartDrag = start;

    CWnd* const window = CWnd::GetCapture() ? CWnd::GetCapture() : CWnd::GetFocus();
    if (!dropSource->OnBeginDrag(window))
        return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = ::DoDragDrop(GetInterface(), dropSource->GetInterface(), effects, &effect);
    return result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

BOOL COleDataSource::SetClipboard()
{
    return SUCCEEDED(::OleSetClipboard(GetInterface()));
}

// The drop target

class COleDropTarget::Interface : public ComObject<IDropTarget>
{
public:
    explicit Interface(COleDropTarget* owner) : ComObject(IID_IDropTarget), m_owner(owner) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override
    {
        if (!effect)
            return E_POINTER;
        const DWORD allowed = std::exchange(*effect, DROPEFFECT_NONE);
        if (!Window())
            return S_OK;
        data->AddRef();
        m_data.Attach(data);
        m_effect = *effect = Answer(allowed, [&] {
            return m_owner->OnDragEnter(Window(), &m_data, keyState, ClientPoint(m_owner->m_hWnd, point));
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override
    {
        if (!effect)
            return E_POINTER;
        const DWORD allowed = std::exchange(*effect, DROPEFFECT_NONE);
        if (!Window() || !m_data.m_lpDataObject)
            return S_OK;
        m_effect = *effect = Answer(allowed, [&] {
            return m_owner->OnDragOver(Window(), &m_data, keyState, ClientPoint(m_owner->m_hWnd, point));
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        if (Window())
            AfxCallGuarded([&] { m_owner->OnDragLeave(Window()); });
        m_data.Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override
    {
        if (!effect)
            return E_POINTER;
        const DWORD allowed = std::exchange(*effect, DROPEFFECT_NONE);
        m_data.Release();
        if (!Window())
            return S_OK;
        data->AddRef();
        m_data.Attach(data);
        // The last answer to the pointer's moves decides the effect; scrolling is no drop.
        const DROPEFFECT proposed = m_effect & allowed & ~DROPEFFECT_SCROLL;
        const CPoint client = ClientPoint(m_owner->m_hWnd, point);
        *effect = AfxCallGuarded(DROPEFFECT_NONE, [&] {
            const DROPEFFECT chosen = m_owner->OnDropEx(Window(), &m_data, proposed, allowed, client);
            if (chosen != static_cast<DROPEFFECT>(-1))
                return chosen;
            return m_owner->OnDrop(Window(), &m_data, proposed, client) ? proposed : DROPEFFECT_NONE;
        });
        m_data.Release();
        return S_OK;
    }

    COleDropTarget* m_owner;

private:
    CWnd* Window() const { return m_owner && m_owner->m_hWnd ? CWnd::FromHandle(m_owner->m_hWnd) : nullptr; }

    template <class Handler>
    static DROPEFFECT Answer(DWORD allowed, Handler&& handler)
    {
        return AfxCallGuarded(DROPEFFECT_NONE, handler) & (allowed | DROPEFFECT_SCROLL);
    }

    COleDataObject m_data;
    DROPEFFECT m_effect = DROPEFFECT_NONE;
};

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

COleDropTarget::COleDropTarget() : m_interface(new Interface(this)) {}

COleDropTarget::~COleDropTarget()
{
    if (m_hWnd)
        COleDropTarget::Revoke();
    m_interface->m_owner = nullptr;
    m_interface->Release();
}

BOOL COleDropTarget::Register(CWnd* window)
{
    if (!window || m_hWnd || FAILED(::RegisterDragDrop(*window, m_interface)))
        return FALSE;
    m_hWnd = *window;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_hWnd)
        ::RevokeDragDrop(std::exchange(m_hWnd, nullptr));
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return static_cast<DROPEFFECT>(-1);
}

void COleDropTarget::OnDragLeave(CWnd*) {}
