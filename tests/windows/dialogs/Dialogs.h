// What the tests of the folder, file and browse dialogs share.
#pragma once

#include <support/Support.h>

namespace test
{

// The child dialog that a file dialog makes for its hook and template.
HWND ChildDialog(HWND fileDialog);
// Puts the text into the control, with the focus in it, as if typed.
void Type(HWND control, const char* text);
// A real click in the middle of a dialog's control.
void ClickItem(HWND dialog, int id);
// The list view of a file dialog's shell view, and the view it shows.
HWND ShellList(HWND fileDialog);
int ShellListView(HWND fileDialog);
CString Profile(const char* section, const char* entry);
// A folder below the temporary one, made now.
CString MakeFolder(const TempFolder& parent, const char* name);

} // namespace test
