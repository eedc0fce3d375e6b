/*
 * Runs the folder dialogs as a user would and checks what they hand back after OK, after Cancel
 * and after a failure. DoModal blocks until the dialog closes, so a ModalDriver is set up before
 * it, and its callback does the clicking and checking while the dialog is open. Results such as
 * the path and the box state are read from the dialog object once DoModal has returned.
 */
#include "Dialogs.h"

#include <quillex/resources/resource.h>
#include <quillex/windows/dialogs/BrowseForFolder.h>

#include <afxdisp.h>

using namespace test;

namespace
{

struct Recursive : CRecurseBFF
{
    explicit Recursive(const CString& root)
        : CRecurseBFF("Where are the songs?", root, BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON)
    {}

    // Records the path of each selection as it is reported. The buffer starts empty, so an item
    // without a file system path is recorded as an empty string.
    void OnBFFSelChanged(LPITEMIDLIST item) override
    {
        char path[MAX_PATH] = "";
        ::SHGetPathFromIDListA(item, path);
        selections.push_back(path);
    }

    std::vector<CString> selections;
};

} // namespace

TEST(RecurseBFF, GivesTheChosenFolderAndTheBoxState)
{
    // The shell remembers what it saw of a folder, also after the folder has gone, and temporary names come back.
    const TempFolder temporary;
    CString unique;
    unique.Format("%lu", static_cast<unsigned long>(::GetTickCount()));
    const CString root = MakeFolder(temporary, unique);
    const CString songs = root + "\\songs";
    EXPECT_TRUE(::CreateDirectoryA(songs, nullptr));
    // One click leaves the box checked and two leave it unchecked again, so both results of
    // GetRecurse are seen.
    for (const int clicks : {1, 2})
    {
        Recursive dialog(root);
        const ModalDriver driver([&](HWND window) {
            const HWND box = ::GetDlgItem(window, IDC_RECURSIVE);
            ASSERT_TRUE(box);
            EXPECT_EQ(TextOf(box), "Recursive");
            {
                // The caption in the box's own font fits beside the box.
                const HDC dc = ::GetDC(box);
                // A new device context holds the system font, so the box's own font is selected
                // before measuring. The old one goes back in before the context is released.
                const HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(box, WM_GETFONT, 0, 0)));
                SIZE caption{};
                ::GetTextExtentPoint32A(dc, "Recursive", 9, &caption);
                ::SelectObject(dc, old);
                ::ReleaseDC(box, dc);
                CRect boxRect;
                ::GetClientRect(box, &boxRect);
                // The box must hold the check mark as well as the text, with 4 pixels to spare.
                EXPECT_GE(boxRect.Width(), caption.cx + ::GetSystemMetrics(SM_CXMENUCHECK) + 4);
            }
            // Wine's tree now and then ignores a selection by path, so the user picks the folder.
            const HWND tree = ::FindWindowExA(window, nullptr, WC_TREEVIEWA, nullptr);
            // Inside this callback root is the tree's top item and hides the folder path of the
            // same name.
            const auto root = HTREEITEM(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
            ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(root));
            // TVM_GETITEMRECT reads the item's handle from the start of the rectangle and then
            // overwrites it with the coordinates, so the handle has to be written there first.
            // TRUE asks for the text part alone, which puts the click on the label.
            CRect item;
            *reinterpret_cast<HTREEITEM*>(&item) =
                HTREEITEM(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(root)));
            ::SendMessageA(tree, TVM_GETITEMRECT, TRUE, LPARAM(&item));
            Click(tree, item.CenterPoint());
            // The selection arrives through OnBFFSelChanged, so wait until the songs folder is
            // reported before going on to OK.
            EXPECT_TRUE(WaitUntil([&] { return !dialog.selections.empty() && dialog.selections.back() == songs; }));
            for (int i = 0; i < clicks; ++i)
                ClickItem(window, IDC_RECURSIVE);
            EXPECT_EQ(::SendMessageA(box, BM_GETCHECK, 0, 0), clicks % 2);

            // The box keeps to the bottom-left corner.
            CRect frame, client, at;
            ::GetWindowRect(window, &frame);
            ::SetWindowPos(window, nullptr, 0, 0, frame.Width() + 60, frame.Height() + 40, SWP_NOMOVE | SWP_NOZORDER);
            ::GetClientRect(window, &client);
            ::GetWindowRect(box, &at);
            ::ScreenToClient(window, reinterpret_cast<POINT*>(&at.left));
            ::ScreenToClient(window, reinterpret_cast<POINT*>(&at.right));
            // The dialog has just grown by 60 by 40 pixels. The box must still be 15 from the left
            // and 10 from the new bottom.
            EXPECT_EQ(at.left, 15);
            EXPECT_EQ(at.bottom, client.bottom - 10);
            if (clicks == 1)
            {
                // Wine's dialog leaves its moved buttons unpainted.
                ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                Snapshot("recurse-browse-dialog", CaptureWindow(window));
            }
            PressButton(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPath(), songs);
        EXPECT_NE(dialog.GetDisplayName().Find("songs"), -1);
        EXPECT_TRUE(dialog.GetItemIdList());
        EXPECT_EQ(dialog.GetRecurse(), clicks == 1);
        ASSERT_FALSE(dialog.selections.empty());
        EXPECT_EQ(dialog.selections.back(), songs);
    }
}

TEST(YABFFW, LeavesThePathEmptyWhenCancelled)
{
    CYABFFW dialog("Pick one", BIF_RETURNONLYFSDIRS, nullptr, CSIDL_PERSONAL);
    const ModalDriver driver([](HWND window) { PressButton(window, IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPath(), "");
    EXPECT_FALSE(dialog.GetItemIdList());
}

TEST(YABFFW, RaisesWhatFailsInsteadOfPassingItThroughTheSystem)
{
    // Gives the exact class of the MFC exception that the action throws, or null when it throws
    // none. MFC exceptions are caught by pointer, so Delete frees it, and the class is read before
    // that.
    const auto thrown = [](auto&& action) -> CRuntimeClass* {
        try
        {
            action();
        }
        catch (CException* exception)
        {
            CRuntimeClass* const kind = exception->GetRuntimeClass();
            exception->Delete();
            return kind;
        }
        return nullptr;
    };
    EXPECT_EQ(thrown([] { CYABFFW(12345, 0); }), RUNTIME_CLASS(CResourceException));
    EXPECT_EQ(thrown([] { CYABFFW("t", "Q:\\no\\such\\folder", 0); }), RUNTIME_CLASS(COleException));

    struct Failing : CYABFFW
    {
        using CYABFFW::CYABFFW;
        void OnInitBFFDialog() override { AfxThrowNotSupportedException(); }
    };
    // The exception starts in OnInitBFFDialog, which runs while the system's dialog is being set
    // up, and must still come out of DoModal with its class unchanged. Afterwards the object holds
    // neither an item list nor a window.
    Failing dialog("Failing", 0);
    EXPECT_EQ(thrown([&] { dialog.DoModal(); }), RUNTIME_CLASS(CNotSupportedException));
    EXPECT_FALSE(dialog.GetItemIdList());
    EXPECT_FALSE(dialog.m_hWnd);
}
