#pragma once

#include <quillex/Export.h>

#include <afxtempl.h>
#include <afxwin.h>

#include <utility>

// One display monitor, by its handle, which it neither owns nor frees: copies share it. Rectangles are in
// virtual-desktop coordinates. The DPI functions call system functions that older systems lack, and skip what is
// missing; as they change the awareness of the whole process, call them from one thread.
class QUILLEX_API CMonitor : public CObject
{
public:
    CMonitor() = default;
    CMonitor(const CMonitor& other) : m_hMonitor(other.m_hMonitor) {}
    CMonitor& operator=(const CMonitor& other)
    {
        m_hMonitor = other.m_hMonitor;
        return *this;
    }
    ~CMonitor() override;

    void Attach(HMONITOR monitor) { m_hMonitor = monitor; }
    HMONITOR Detach() { return std::exchange(m_hMonitor, nullptr); }
    operator HMONITOR() const { return m_hMonitor; }
    bool operator==(const CMonitor& other) const { return m_hMonitor == other.m_hMonitor; }
    bool operator!=(const CMonitor& other) const { return !(*this == other); }

    void GetName(CString& name) const;
    void GetMonitorRect(LPRECT rect) const;
    void GetWorkAreaRect(LPRECT rect) const;
    BOOL IsPrimaryMonitor() const;
    BOOL IsMonitor() const;

    BOOL IsOnMonitor(POINT point) const;
    // The window or the rectangle overlaps the monitor.
    BOOL IsOnMonitor(const CWnd* window) const;
    BOOL IsOnMonitor(LPCRECT rect) const;

    // These keep the rectangle's size.
    void CenterRectToMonitor(LPRECT rect, BOOL useWorkArea = FALSE) const;
    void CenterWindowToMonitor(CWnd* window, BOOL useWorkArea = FALSE) const;
    // Moves the rectangle inside the area; one larger than the area starts at its left or top edge.
    void ClipRectToMonitor(LPRECT rect, BOOL useWorkArea = FALSE) const;

    // A DC of the monitor's device in virtual-desktop coordinates, which the caller deletes; null on failure.
    HDC CreateDC() const;
    // 0 when no DC can be made.
    int GetBitsPerPixel() const;

    static void SetProcessDPIAwareness(int awareness);
    // -1 when the system cannot tell.
    static int GetProcessDPIAwareness();
    // The rectangle as a per-monitor aware process sees it; the awareness is put back afterwards.
    void GetMonitorRectNoDPIRescaling(LPRECT rect) const;
    // The rectangle in the logical coordinates of the main window. Leaves the process DPI-unaware.
    void GetMonitorDPIRescaledRect(LPRECT rect) const;

protected:
    HMONITOR m_hMonitor = nullptr;
};

// The monitors of the desktop when it was made, in the order in which the system gives them, and queries about the
// desktop as it is now.
class QUILLEX_API CMonitors : public CObject
{
public:
    CMonitors();
    CMonitors(const CMonitors&) = delete;
    CMonitors& operator=(const CMonitors&) = delete;
    ~CMonitors() override;

    int GetCount() const { return int(m_MonitorArray.GetSize()); }
    // Throws a CInvalidArgException for an index outside the array.
    CMonitor GetMonitor(int index) const;

    static int GetMonitorCount();
    static BOOL AllMonitorsShareDisplayFormat();
    static void GetVirtualDesktopRect(LPRECT rect);

    static BOOL IsOnScreen(LPCRECT rect);
    static BOOL IsOnScreen(POINT point);
    static BOOL IsOnScreen(const CWnd* window);
    static CMonitor GetNearestMonitor(LPCRECT rect);
    static CMonitor GetNearestMonitor(POINT point);
    static CMonitor GetNearestMonitor(const CWnd* window);
    static CMonitor GetPrimaryMonitor();
    static BOOL IsMonitor(HMONITOR monitor);

private:
    static BOOL CALLBACK AddMonitorsCallBack(HMONITOR monitor, HDC, LPRECT, LPARAM data);
    static BOOL CALLBACK FindMatchingMonitorHandle(HMONITOR monitor, HDC, LPRECT, LPARAM data);

    CObArray m_MonitorArray;
};

// A DC of one monitor, deleted with the object.
class QUILLEX_API CMonitorDC : public CDC
{
public:
    explicit CMonitorDC(const CMonitor* monitor);
    CMonitorDC(const CMonitorDC&) = delete;
    CMonitorDC& operator=(const CMonitorDC&) = delete;
    ~CMonitorDC() override;
};
