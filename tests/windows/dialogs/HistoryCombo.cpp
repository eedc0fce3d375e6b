/*
 * Checks a combo box that keeps its list in the profile: what loading reads, how adding orders the
 * list and what saving writes or clears. Numbered entries hold the list and the bare prefix holds
 * the current text. LoadHistory names the section and prefix, and SaveHistory takes neither, so
 * loading has to come first.
 */
#include <quillex/windows/dialogs/HistoryCombo.h>
#include <support/Support.h>

using namespace test;

namespace
{

struct History : CHistoryCombo
{
    // The combo is a child of the host, so a test declares the host first and it is destroyed
    // last.
    explicit History(HostWindow& host)
    {
        EXPECT_TRUE(Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, CRect(10, 10, 300, 200), &host, 1002));
    }

    std::vector<CString> Items() const
    {
        std::vector<CString> items(GetCount());
        for (int i = 0; i < GetCount(); ++i)
            GetLBText(i, items[i]);
        return items;
    }
};

CString Entry(int index)
{
    CString name;
    // Padding to four digits gives the key as stored: 7 becomes Folder0007.
    name.Format("Folder%04d", index);
    return name;
}

} // namespace

TEST(HistoryCombo, LoadsAtMostItsMaximumAndSavesBackWithoutStaleEntries)
{
    CWinApp* const app = AfxGetApp();
    // Entries 0 to 59 exceed the maximum of 50, 60 is left out as the gap, and 61 lies beyond it.
    for (int i = 0; i < 60; ++i)
        app->WriteProfileString("FolderHistory", Entry(i), "C:\\songs\\" + Entry(i));
    // After the first gap nothing is read or deleted.
    app->WriteProfileString("FolderHistory", Entry(61), "beyond the gap");
    app->WriteProfileString("FolderHistory", "Folder", "typed before");

    HostWindow host;
    History combo(host);
    // The maximum is set before loading so that it limits what is read.
    combo.SetMaxHistoryItems(50);
    EXPECT_EQ(combo.LoadHistory("FolderHistory", "Folder"), "typed before");
    EXPECT_EQ(combo.GetCount(), 50);
    EXPECT_EQ(combo.Items().front(), "C:\\songs\\Folder0000") << "not sorted";
    EXPECT_EQ(TextOf(combo), "typed before");

    // Saving keeps 0 to 49 and goes on deleting past the maximum until the gap at 60.
    combo.SaveHistory(FALSE);
    EXPECT_EQ(app->GetProfileString("FolderHistory", Entry(49)), "C:\\songs\\Folder0049");
    for (const int stale : {50, 59})
        EXPECT_EQ(app->GetProfileString("FolderHistory", Entry(stale)), "") << stale;
    EXPECT_EQ(app->GetProfileString("FolderHistory", Entry(61)), "beyond the gap");
}

TEST(HistoryCombo, MovesARepeatedItemToTheTop)
{
    HostWindow host;
    History combo(host);
    EXPECT_EQ(combo.LoadHistory("Recent", "Item", FALSE), "");
    combo.SetMaxHistoryItems(3);
    // The list grows a; b, a; c, b, a with the blanks trimmed; then the repeated a moves up to
    // give a, c, b. The empty text is not added.
    for (const char* text : {"a", "b", " c ", "a", ""})
        combo.AddString(text);
    EXPECT_EQ(combo.Items(), (std::vector<CString>{"a", "c", "b"}));
    // A new item goes in at index 0. With a maximum of three, b drops off the end.
    EXPECT_EQ(combo.AddString("d"), 0);
    EXPECT_EQ(combo.Items(), (std::vector<CString>{"d", "a", "c"}));

    combo.SetWindowText("c");
    // TRUE first puts the window text on the list, so d, a, c becomes c, d, a.
    combo.SaveHistory(TRUE);
    CWinApp* const app = AfxGetApp();
    EXPECT_EQ(app->GetProfileString("Recent", "Item0000"), "c");
    EXPECT_EQ(app->GetProfileString("Recent", "Item0002"), "a");
    // Without saving the current value, nothing is kept under the prefix itself.
    EXPECT_EQ(app->GetProfileString("Recent", "Item"), "");
}

TEST(HistoryCombo, WithoutASectionIsAPlainCombo)
{
    HostWindow host;
    History combo(host);
    EXPECT_EQ(combo.LoadHistory("", "Folder"), "");
    combo.AddString("b");
    combo.AddString("a");
    // The window was made with CBS_SORT, which the object removes.
    EXPECT_EQ(combo.Items(), (std::vector<CString>{"b", "a"}));
    combo.SaveHistory(TRUE);
}

TEST(HistoryCombo, OpensToShowItsDropSize)
{
    HostWindow host;
    History combo(host);
    combo.SetDropSize(5);
    CRect closed;
    combo.GetWindowRect(&closed);
    host.SendMessage(WM_COMMAND, MAKEWPARAM(1002, CBN_DROPDOWN), LPARAM(combo.m_hWnd));

    // The system keeps the open list's size in its own way; a combo sized by hand shows it.
    CComboBox model;
    ASSERT_TRUE(model.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 10, 10), &host, 1003));
    // The expected height is five items, the closed combo and two borders.
    model.SetWindowPos(nullptr, 0, 0, closed.Width(),
                       5 * combo.GetItemHeight(0) + closed.Height() + 2 * ::GetSystemMetrics(SM_CXBORDER),
                       SWP_NOMOVE | SWP_NOZORDER);
    CRect dropped, expected;
    combo.SendMessage(CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
    model.SendMessage(CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&expected));
    // Only sizes are compared, as the two combos lie at different places.
    EXPECT_EQ(dropped.Size(), expected.Size());
}
