/*
 * Drives the progress dialog and its bar through real windows and reads back the controls' texts,
 * positions and pixels. OpenDialog opens up members of the dialog, so that a test can choose
 * another template, turn on the shaded bar or move the start time. Position calls update the bar
 * and the time text together, so most checks read one after setting the other.
 */
#include <support/Support.h>

#include <quillex/quillex.h>
#include <quillex/resources/resource.h>

using namespace test;

namespace
{

struct OpenDialog : CProgressDialog
{
    using CProgressDialog::m_bPlainBar;
    using CProgressDialog::m_dwStartTick;
    using CProgressDialog::m_nTemplateId;
};

int PositionOf(CProgressDialog& dialog)
{
    return dialog.SendDlgItemMessage(IDC_PROGRESS_BAR, PBM_GETPOS);
}

CString TimeTextOf(CProgressDialog& dialog)
{
    return TextOf(*dialog.GetDlgItem(IDC_PROGRESS_TIME));
}

TEST(ProgressDialog, DisablesItsOwnerOnlyWhileItIsUp)
{
    HostWindow owner;
    {
        CProgressDialog dialog(&owner, "");
        EXPECT_EQ(TextOf(dialog), "Cantivo");
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_FALSE(owner.IsWindowEnabled());
        dialog.SetStatus("Reading");
        EXPECT_EQ(TextOf(*dialog.GetDlgItem(IDC_PROGRESS_STATUS)), "Reading");

        // The inner dialog is gone at the end of this statement. It found the owner disabled
        // already, so it must not enable it while the outer dialog is up.
        EXPECT_EQ(TextOf(CProgressDialog(&owner, "Inner")), "Inner");
        EXPECT_FALSE(owner.IsWindowEnabled());
    }
    EXPECT_TRUE(owner.IsWindowEnabled());

    OpenDialog missing;
    // No dialog is created from this id, and a failed Create must leave the owner usable.
    missing.m_nTemplateId = 1;
    EXPECT_FALSE(missing.Create(&owner));
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST(ProgressDialog, MapsPositionsThroughItsSlot)
{
    CProgressDialog dialog(nullptr, "Job");
    dialog.SetRange(0, 1000);
    dialog.SetPos(40);
    EXPECT_EQ(TimeTextOf(dialog).Left(15), "Completed: 4% (");
    // The slot runs from 500 to the end of the range, which -1 stands for, and positions now count
    // as percentages of it: 50 gives 500 + 500 * 50 / 100 = 750. The setters return the position
    // before the call, hence 40 on the next line.
    dialog.SetSlots(500, -1);
    EXPECT_EQ(dialog.SetPos(50), 40);
    EXPECT_EQ(TimeTextOf(dialog).Left(16), "Completed: 75% (");
    EXPECT_EQ(dialog.SetPerc(0.25), 750);
    // Brings back the whole range, so 0.125 gives 125; the step of 5 and the offset of 7 then lead
    // to 137.
    dialog.SetSlots(-1, -1);
    EXPECT_EQ(dialog.SetPerc(0.125), 625);
    EXPECT_EQ(dialog.SetStep(5), 1);
    EXPECT_EQ(dialog.StepIt(), 125);
    EXPECT_EQ(dialog.OffsetPos(7), 130);
    EXPECT_EQ(PositionOf(dialog), 137);

    // An empty range must show 0% without a division by its length.
    dialog.SetRange(5, 5);
    dialog.SetPos(6);
    EXPECT_EQ(TimeTextOf(dialog).Left(15), "Completed: 0% (");
}

TEST(ProgressDialog, EstimatesTheTimeLeft)
{
    OpenDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetRange(0, 1000);
    // The seconds are left open: the clock runs on.
    const struct
    {
        // The rows depend on their order. In the first, 0.5% shows as 0% but is estimated as 1%:
        // 10 min * 99 is 16:30 hours. In the second, 3725 s * 25 / 75 leaves about 1241 s, over 20
        // minutes. The third goes back from 750 to 500, which starts the clock anew.
        int position;
        DWORD elapsed;
        const char *start, *toGo;
    } cases[] = {{5, 600'000, "Completed: 0% (10 min ", "To go: 16:"},
                 {750, 3'725'000, "Completed: 75% (1:02:", "To go: 20 min "},
                 {500, 3'725'000, "Completed: 50% (0 sec)", "To go: 0 sec"}};
    for (const auto& [position, elapsed, start, toGo] : cases)
    {
        // The unsigned difference stays right when the tick count is smaller than the elapsed time
        // and wraps.
        dialog.m_dwStartTick = ::GetTickCount() - elapsed;
        dialog.SetPos(position);
        const CString text = TimeTextOf(dialog);
        EXPECT_TRUE(text.Find(start) == 0 && text.Find(toGo) > 0) << text.GetString();
    }
}

TEST(ProgressDialog, ReportsCancelOnceAndLeavesQuitToTheHost)
{
    CProgressDialog dialog(nullptr, 0u);
    // Posted messages are handled while the dialog checks for Cancel. OK must not count as Cancel,
    // but Escape does.
    dialog.PostMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(dialog.CheckCancelButton());
    dialog.PostMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_TRUE(dialog.CheckCancelButton());
    // Asking clears the flag; the sticky one keeps the answer.
    EXPECT_FALSE(dialog.CheckCancelButton());
    EXPECT_TRUE(dialog.GetCancelSticky());
    EXPECT_TRUE(dialog.IsWindowVisible());

    ::PostQuitMessage(7);
    // Should the dialog take the quit message out of the queue, it has to post it again with its
    // exit code for the host's own loop.
    dialog.StepIt();
    MSG quit{};
    EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
}

TEST(BitmapProgressCtrl, PaintsAShadedPartInTheDialog)
{
    CDib highlight;
    ASSERT_TRUE(highlight.LoadBitmap(IDB_PROGRESS_HIGHLIGHT));
    EXPECT_EQ(highlight.GetRect(), CRect(0, 0, 200, 20));
    EXPECT_EQ(highlight.GetBitCount(), 8);

    OpenDialog dialog;
    // Set before Create, so that the dialog comes up with the shaded bar.
    dialog.m_bPlainBar = FALSE;
    ASSERT_TRUE(dialog.Create());
    dialog.SetPos(50);
    Snapshot("ProgressDialog", CaptureWindow(dialog));
    const CDib bar = CaptureClient(*dialog.GetDlgItem(IDC_PROGRESS_BAR));
    const int middle = bar.GetHeight() / 2;
    // Colors are 0x00BBGGRR, so this is a dark blue in the unfilled half. In the filled half the
    // middle row must be clearly brighter than the top edge.
    EXPECT_EQ(bar.GetPixel(bar.GetWidth() - 5, middle), 0x400000u);
    EXPECT_GT(GetRValue(bar.GetPixel(5, middle)), GetRValue(bar.GetPixel(5, 0)) + 80);
    EXPECT_GT(CountPixels(bar, RGB(255, 255, 255)), 0);
    EXPECT_GT(CountPixels(bar, 0x800000), 0);
}

TEST(BitmapProgressCtrl, TakesAClickAsAPercentageWhenAllowed)
{
    HostWindow parent;
    CBitmapProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 200, 20), &parent, 42));
    bar.SetRange32(0, 1000);
    const LPARAM middle = MAKELPARAM(CClientRect(&bar).Width() / 2, 5);
    bar.SendMessage(WM_LBUTTONDOWN, 0, middle);
    EXPECT_EQ(bar.GetPos(), 0);
    bar.m_bClickToPosition = true;
    bar.SendMessage(WM_LBUTTONDOWN, 0, middle);
    // The click sets a percentage, not a place in the range: half the width gives 50, although the
    // range ends at 1000. The parent hears of this click alone, with the control's id and window.
    EXPECT_EQ(bar.GetPos(), 50);
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].wParam, 42u);
    EXPECT_EQ(parent.messages[0].lParam, LPARAM(bar.m_hWnd));
}

} // namespace
