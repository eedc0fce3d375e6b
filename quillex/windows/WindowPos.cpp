#include "WindowPos.h"

#include "Monitors.h"

namespace
{

constexpr int kMissing = -9999;
constexpr const char* kSides[] = {"_left", "_top", "_right", "_bottom"};

} // namespace

void StoreWindowPos(CString section, CString name, CWnd* window)
{
    CRect rect;
    window->GetWindowRect(&rect);
    const LONG values[] = {rect.left, rect.top, rect.right, rect.bottom};
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int side = 0; side < 4; ++side)
        app->WriteProfileInt(section, name + kSides[side], values[side]);
}

void RestoreWindowPos(CString section, CString name, CWnd* window, DWORD flags)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    LONG values[4];
    for (int side = 0; side < 4; ++side)
        values[side] = int(app->GetProfileInt(section, name + kSides[side], kMissing));
    const CRect rect(values[0], values[1], values[2], values[3]);
    // A missing bottom would otherwise give the window a negative height.
    if (rect.Width() < 1 || rect.Height() < 1 || rect.left <= kMissing || rect.top <= kMissing)
        return;

    CRect work;
    CMonitors::GetPrimaryMonitor().GetWorkAreaRect(&work);
    if (work.left <= rect.left && rect.right <= work.right && work.top <= rect.top && rect.bottom <= work.bottom)
        window->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), flags | SWP_NOZORDER);
}
