/*
 * Finds and works the controls of open dialogs for the dialog tests, using plain window handles
 * and messages, and offers short cuts to the profile and to new folders.
 */
#include "Dialogs.h"

namespace test
{

HWND ChildDialog(HWND fileDialog)
{
    return ::FindWindowExA(fileDialog, nullptr, "#32770", nullptr);
}

void Type(HWND control, const char* text)
{
    ::SetFocus(control);
    ::SetWindowTextA(control, text);
}

void ClickItem(HWND dialog, int id)
{
    const HWND item = ::GetDlgItem(dialog, id);
    CRect rect;
    ::GetClientRect(item, &rect);
    Click(item, rect.CenterPoint());
}

HWND ShellList(HWND fileDialog)
{
    return ::FindWindowExA(::GetDlgItem(fileDialog, 1121), nullptr, WC_LISTVIEWA, nullptr);
}

// Gives -1 when there is no list yet, since 0 is itself a valid view.
int ShellListView(HWND fileDialog)
{
    const HWND list = ShellList(fileDialog);
    return list ? int(::SendMessageA(list, LVM_GETVIEW, 0, 0)) : -1;
}

CString Profile(const char* section, const char* entry)
{
    return AfxGetApp()->GetProfileString(section, entry);
}

// A folder that already exists also fails the expectation, but the path is returned either way.
CString MakeFolder(const TempFolder& parent, const char* name)
{
    const CString path = parent / name;
    EXPECT_TRUE(::CreateDirectoryA(path, nullptr)) << path.View();
    return path;
}

} // namespace test
