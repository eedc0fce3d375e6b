#include "Monitors.h"

#include <platform/base/Scoped.h>

#include <algorithm>

namespace
{

// Per-monitor awareness, the one in which the system does not rescale rectangles.
constexpr int kPerMonitorAware = 2;
constexpr int kUnaware = 0;
constexpr int kUnknownAwareness = -1;

using SetAwarenessFunction = HRESULT(WINAPI*)(int awareness);
using GetAwarenessFunction = HRESULT(WINAPI*)(HANDLE process, int* awareness);
using ToLogicalFunction = BOOL(WINAPI*)(HWND window, POINT* point);

// Each call loads the module afresh and frees it again, so that nothing is held between calls.
template <class Function, class... Arguments>
bool CallIfPresent(const char* module, const char* name, Arguments... arguments)
{
    const qx::UniqueModule library(::LoadLibraryA(module));
    const auto function = qx::FindFunction<Function>(library.Get(), name);
    if (!function)
        return false;
    return SUCCEEDED(function(arguments...));
}

MONITORINFOEXA InfoOf(HMONITOR monitor)
{
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoA(monitor, &info);
    return info;
}

CRect AreaOf(HMONITOR monitor, BOOL useWorkArea)
{
    const MONITORINFOEXA info = InfoOf(monitor);
    return useWorkArea ? info.rcWork : info.rcMonitor;
}

struct Enumeration
{
    CObArray* monitors;
    INT_PTR next;
};

struct Search
{
    HMONITOR wanted;
    bool found;
};

} // namespace

CMonitor::~CMonitor() = default;

void CMonitor::GetName(CString& name) const
{
    name = InfoOf(m_hMonitor).szDevice;
}

void CMonitor::GetMonitorRect(LPRECT rect) const
{
    *rect = InfoOf(m_hMonitor).rcMonitor;
}

void CMonitor::GetWorkAreaRect(LPRECT rect) const
{
    *rect = InfoOf(m_hMonitor).rcWork;
}

BOOL CMonitor::IsPrimaryMonitor() const
{
    return InfoOf(m_hMonitor).dwFlags == MONITORINFOF_PRIMARY;
}

BOOL CMonitor::IsMonitor() const
{
    return CMonitors::IsMonitor(m_hMonitor);
}

BOOL CMonitor::IsOnMonitor(POINT point) const
{
    return AreaOf(m_hMonitor, FALSE).PtInRect(point);
}

BOOL CMonitor::IsOnMonitor(const CWnd* window) const
{
    if (!window || !::IsWindow(window->m_hWnd))
        return FALSE;
    CRect rect;
    window->GetWindowRect(&rect);
    return IsOnMonitor(&rect);
}

BOOL CMonitor::IsOnMonitor(LPCRECT rect) const
{
    CRect overlap;
    const CRect area = AreaOf(m_hMonitor, FALSE);
    return overlap.IntersectRect(&area, rect);
}

void CMonitor::CenterRectToMonitor(LPRECT rect, BOOL useWorkArea) const
{
    const CRect area = AreaOf(m_hMonitor, useWorkArea);
    const CSize size = CRect(rect).Size();
    *rect = CRect(CPoint(area.left + (area.Width() - size.cx) / 2, area.top + (area.Height() - size.cy) / 2), size);
}

void CMonitor::CenterWindowToMonitor(CWnd* window, BOOL useWorkArea) const
{
    CRect rect;
    window->GetWindowRect(&rect);
    CenterRectToMonitor(&rect, useWorkArea);
    window->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMonitor::ClipRectToMonitor(LPRECT rect, BOOL useWorkArea) const
{
    const CRect area = AreaOf(m_hMonitor, useWorkArea);
    const CSize size = CRect(rect).Size();
    const CPoint at(std::max(area.left, std::min(area.right - size.cx, rect->left)),
                    std::max(area.top, std::min(area.bottom - size.cy, rect->top)));
    *rect = CRect(at, size);
}

HDC CMonitor::CreateDC() const
{
    const MONITORINFOEXA info = InfoOf(m_hMonitor);
    HDC dc = ::CreateDCA(info.szDevice, info.szDevice, nullptr, nullptr);
    if (!dc)
        return nullptr;
    const CRect area = info.rcMonitor;
    ::SetViewportOrgEx(dc, -area.left, -area.top, nullptr);
    ::SetViewportExtEx(dc, area.Width(), area.Height(), nullptr);
    return dc;
}

int CMonitor::GetBitsPerPixel() const
{
    const qx::UniqueMemoryDC dc(CreateDC());
    if (!dc)
        return 0;
    return ::GetDeviceCaps(dc.Get(), PLANES) * ::GetDeviceCaps(dc.Get(), BITSPIXEL);
}

void CMonitor::SetProcessDPIAwareness(int awareness)
{
    CallIfPresent<SetAwarenessFunction>("shcore.dll", "SetProcessDpiAwareness", awareness);
}

int CMonitor::GetProcessDPIAwareness()
{
    int awareness = kUnknownAwareness;
    if (!CallIfPresent<GetAwarenessFunction>("shcore.dll", "GetProcessDpiAwareness", HANDLE(nullptr), &awareness))
        return kUnknownAwareness;
    return awareness;
}

void CMonitor::GetMonitorRectNoDPIRescaling(LPRECT rect) const
{
    const int awareness = GetProcessDPIAwareness();
    if (awareness > kUnknownAwareness)
        SetProcessDPIAwareness(kPerMonitorAware);
    GetMonitorRect(rect);
    if (awareness > kUnknownAwareness)
        SetProcessDPIAwareness(awareness);
}

void CMonitor::GetMonitorDPIRescaledRect(LPRECT rect) const
{
    GetMonitorRect(rect);
    {
        const qx::UniqueModule user(::LoadLibraryA("user32.dll"));
        if (const auto toLogical =
                qx::FindFunction<ToLogicalFunction>(user.Get(), "PhysicalToLogicalPointForPerMonitorDPI"))
        {
            const CWinThread* thread = AfxGetThread();
            const HWND main = thread && thread->m_pMainWnd ? thread->m_pMainWnd->GetSafeHwnd() : nullptr;
            CPoint topLeft(rect->left, rect->top), bottomRight(rect->right, rect->bottom);
            // A failed conversion may leave a corner undefined, so the rectangle is kept then.
            if (toLogical(main, &topLeft) && toLogical(main, &bottomRight))
                *rect = CRect(topLeft, bottomRight);
        }
    }
    SetProcessDPIAwareness(kUnaware);
}

CMonitors::CMonitors()
{
    m_MonitorArray.SetSize(GetMonitorCount());
    Enumeration enumeration{&m_MonitorArray, 0};
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitorsCallBack, LPARAM(&enumeration));
    // The desktop may have changed between the count and the enumeration.
    for (INT_PTR extra = enumeration.next; extra < m_MonitorArray.GetSize(); ++extra)
        delete m_MonitorArray[extra];
    m_MonitorArray.SetSize(enumeration.next);
}

CMonitors::~CMonitors()
{
    for (CObject* monitor : m_MonitorArray)
        delete monitor;
}

BOOL CALLBACK CMonitors::AddMonitorsCallBack(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    try
    {
        auto& enumeration = *reinterpret_cast<Enumeration*>(data);
        auto added = std::make_unique<CMonitor>();
        added->Attach(monitor);
        if (enumeration.next < enumeration.monitors->GetSize())
            delete (*enumeration.monitors)[enumeration.next];
        enumeration.monitors->SetAtGrow(enumeration.next, added.release());
        ++enumeration.next;
    }
    catch (CException* exception)
    {
        exception->Delete();
    }
    catch (...)
    {}
    return TRUE;
}

CMonitor CMonitors::GetMonitor(int index) const
{
    return *static_cast<const CMonitor*>(m_MonitorArray.GetAt(index));
}

int CMonitors::GetMonitorCount()
{
    return ::GetSystemMetrics(SM_CMONITORS);
}

BOOL CMonitors::AllMonitorsShareDisplayFormat()
{
    return ::GetSystemMetrics(SM_SAMEDISPLAYFORMAT);
}

void CMonitors::GetVirtualDesktopRect(LPRECT rect)
{
    rect->left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    rect->top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    rect->right = rect->left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rect->bottom = rect->top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

BOOL CMonitors::IsOnScreen(LPCRECT rect)
{
    return ::MonitorFromRect(rect, MONITOR_DEFAULTTONULL) != nullptr;
}

BOOL CMonitors::IsOnScreen(POINT point)
{
    return ::MonitorFromPoint(point, MONITOR_DEFAULTTONULL) != nullptr;
}

BOOL CMonitors::IsOnScreen(const CWnd* window)
{
    return window && ::MonitorFromWindow(window->m_hWnd, MONITOR_DEFAULTTONULL) != nullptr;
}

CMonitor CMonitors::GetNearestMonitor(LPCRECT rect)
{
    CMonitor monitor;
    monitor.Attach(::MonitorFromRect(rect, MONITOR_DEFAULTTONEAREST));
    return monitor;
}

CMonitor CMonitors::GetNearestMonitor(POINT point)
{
    CMonitor monitor;
    monitor.Attach(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
    return monitor;
}

CMonitor CMonitors::GetNearestMonitor(const CWnd* window)
{
    CMonitor monitor;
    monitor.Attach(::MonitorFromWindow(window->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST));
    return monitor;
}

CMonitor CMonitors::GetPrimaryMonitor()
{
    CMonitor monitor;
    monitor.Attach(::MonitorFromPoint(CPoint(0, 0), MONITOR_DEFAULTTOPRIMARY));
    return monitor;
}

BOOL CMonitors::IsMonitor(HMONITOR monitor)
{
    if (!monitor)
        return FALSE;
    Search search{monitor, false};
    ::EnumDisplayMonitors(nullptr, nullptr, FindMatchingMonitorHandle, LPARAM(&search));
    return search.found;
}

BOOL CALLBACK CMonitors::FindMatchingMonitorHandle(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto& search = *reinterpret_cast<Search*>(data);
    search.found = monitor == search.wanted;
    return !search.found;
}

CMonitorDC::CMonitorDC(const CMonitor* monitor)
{
    Attach(monitor->CreateDC());
}

CMonitorDC::~CMonitorDC()
{
    DeleteDC();
}
