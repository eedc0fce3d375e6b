/*
 * Runs a dialog with two tab pages and checks when pages change, when OK closes it and what the
 * fade's cover does. Both pages write into the vector that the dialog owns, which records the
 * order in which they take their data. Leaving a page and pressing OK both pass through the page's
 * DoDataExchange, so a negative value stops either. The pages are added in OnInitDialog, so
 * withPages has to be set before DoModal.
 */
#include "Pages.h"

#include <quillex/resources/resource.h>
#include <quillex/windows/dialogs/TabbedDialog.h>
#include <support/Support.h>

using namespace test;

namespace
{

// A page whose value must not be negative, and which records when it takes its data.
struct Page : CPropertyPage
{
    Page(std::vector<int>& taken, int value) : value(value), taken(taken) {}

    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Text(exchange, IDC_PAGE_VALUE, value);
        // DDX_Text has already stored the new value, so the check sees what was typed. Fail
        // throws, which ends the exchange. The flag is false when the value is being written to
        // the window, so filling the field is not checked.
        if (exchange->m_bSaveAndValidate && value < 0)
            exchange->Fail();
    }
    void OnOK() override { taken.push_back(value); }

    // Where the cover lies when the page comes up.
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        // WM_SHOWWINDOW has a nonzero w when the window is about to show; hiding is not recorded.
        // Until the cover is set, nothing is recorded either.
        if (message == WM_SHOWWINDOW && w && cover)
        {
            CRect rect;
            cover->GetWindowRect(&rect);
            // An empty rectangle stands for a hidden cover, so each recorded showing leaves one
            // entry.
            coverWhenShown.push_back(cover->IsWindowVisible() ? rect : CRect());
        }
        return CPropertyPage::WindowProc(message, w, l);
    }

    CWnd* cover = nullptr;
    std::vector<CRect> coverWhenShown;
    int value;
    // A reference to the dialog's vector, which has to outlive the page.
    std::vector<int>& taken;
};

struct Tabbed : CTabbedDialog
{
    Tabbed() : CTabbedDialog(IDD_TABBED), first(taken, 1), second(taken, 2) {}

    BOOL OnInitDialog() override
    {
        CTabbedDialog::OnInitDialog();
        if (withPages)
        {
            // The icon 0 means none, so only the second tab adds a picture to the image list.
            AddPage(&first, IDD_FIRST_PAGE, "First", 0);
            AddPage(&second, IDD_SECOND_PAGE, "Second", IDR_TAB_ICON);
            // The cover is set before SelectPage so that the first page's showing is recorded as
            // well.
            first.cover = second.cover = &m_wndDib;
            SelectPage(0);
        }
        return TRUE;
    }

    CWnd* Tabs() { return GetDlgItem(IDC_TABBED_TABS); }
    // Clicks on one spot would make a double click.
    void ClickTab(int index, int offset)
    {
        CRect rect;
        Tabs()->SendMessage(TCM_GETITEMRECT, index, LPARAM(&rect));
        Click(*Tabs(), rect.CenterPoint() + CPoint(offset, 0));
    }

    bool withPages = true;
    // Declared before the pages, since members are built in this order and the pages bind to it.
    std::vector<int> taken;
    Page first, second;
};

} // namespace

TEST(TabbedDialog, ChangesPagesAndClosesOnlyWithValidData)
{
    Tabbed dialog;
    const ModalDriver driver([&](HWND window) {
        EXPECT_EQ(TextOf(window), "Dialog");
        EXPECT_EQ(dialog.m_tabCtrl.GetItemCount(), 2);
        EXPECT_EQ(dialog.m_imageList.GetImageCount(), 1);
        EXPECT_EQ(CSize(dialog.m_nTabIconWidth, dialog.m_nTabIconHeight), CSize(10, 10));
        TCITEMA item{.mask = TCIF_IMAGE};
        dialog.m_tabCtrl.GetItem(1, &item);
        // Images are numbered by icon and not by tab: the second tab has the first picture.
        EXPECT_EQ(item.iImage, 0);
        EXPECT_TRUE(dialog.first.IsWindowVisible());
        EXPECT_FALSE(dialog.second.IsWindowVisible());
        // One past the last page and one before the first; both are ignored.
        for (const int outside : {2, -1})
            dialog.SelectPage(outside);
        EXPECT_EQ(dialog.m_nCurrentPage, 0);

        // A page that does not validate keeps both the tab change and OK from happening.
        ::SetDlgItemTextA(dialog.first, IDC_PAGE_VALUE, "-5");
        dialog.ClickTab(1, -10);
        // The tab control keeps its own selection, so it is checked along with the page number:
        // the two must not drift apart.
        EXPECT_EQ(dialog.m_tabCtrl.GetCurSel(), 0);
        EXPECT_EQ(dialog.m_nCurrentPage, 0);
        PressButton(window, IDOK);
        // Gives a close that was wrongly started time to happen before the window is checked.
        PumpMessages();
        EXPECT_TRUE(::IsWindowVisible(window));
        EXPECT_TRUE(dialog.taken.empty());

        ::SetDlgItemTextA(dialog.first, IDC_PAGE_VALUE, "7");
        dialog.ClickTab(1, 10);
        EXPECT_EQ(dialog.m_tabCtrl.GetCurSel(), 1);
        EXPECT_EQ(dialog.m_nCurrentPage, 1);
        EXPECT_FALSE(dialog.first.IsWindowVisible());
        EXPECT_TRUE(dialog.second.IsWindowVisible());
        EXPECT_FALSE(dialog.m_wndDib.IsWindowVisible());
        CRect area;
        dialog.first.GetWindowRect(&area);
        // When the second page appeared, the cover lay exactly over the area of the first. It is
        // hidden again once the change is over.
        EXPECT_EQ(dialog.second.coverWhenShown, std::vector<CRect>{area});
        EXPECT_EQ(dialog.first.coverWhenShown, std::vector<CRect>{CRect()}) << "the first page comes without a fade";
        Snapshot("tabbed-dialog", CaptureWindow(window));

        ::SetDlgItemTextA(dialog.second, IDC_PAGE_VALUE, "8");
        PressButton(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The data comes in page order, with 7 from the page that was no longer showing.
    EXPECT_EQ(dialog.taken, (std::vector<int>{7, 8}));
}

TEST(TabbedDialog, ShowsAPageAgainAndFadesIntoItself)
{
    Tabbed dialog;
    const ModalDriver driver([&](HWND window) {
        const CRect before = [&] {
            CRect rect;
            dialog.first.GetWindowRect(&rect);
            return rect;
        }();
        // Selecting the page already shown has to leave it visible and in place, with the cover
        // gone.
        dialog.SelectPage(0);
        EXPECT_TRUE(dialog.first.IsWindowVisible());
        EXPECT_FALSE(dialog.m_wndDib.IsWindowVisible());
        CRect after;
        dialog.first.GetWindowRect(&after);
        EXPECT_EQ(after, before);
        PressButton(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Cancel closes without asking the pages for their data.
    EXPECT_TRUE(dialog.taken.empty());
}

TEST(TabbedDialog, WithoutPagesIgnoresOK)
{
    Tabbed dialog;
    dialog.withPages = false;
    const ModalDriver driver([&](HWND window) {
        // With no page to ask, OK does nothing, so the test needs Cancel to get out.
        PressButton(window, IDOK);
        PumpMessages();
        EXPECT_TRUE(::IsWindowVisible(window));
        PressButton(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
