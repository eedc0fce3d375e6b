#include "TaskDialogTest.h"
#include "resource.h"

namespace
{

constexpr char kSection[] = "Questions", kEntry[] = "AskAgain";

int StoredChoice()
{
    return int(AfxGetApp()->GetProfileInt(kSection, kEntry, -5));
}

int Ask(const char* verification = "Do not ask again")
{
    return CInfoWithCheckboxDialog::TaskDialogWithCheckbox(kSection, kEntry, nullptr, "Question", "Which one?",
                                                           "Choose an answer.", 1, verification, "First answer",
                                                           "Second answer", nullptr);
}

// Notes whether any dialog showed up while it lived, and closes it.
struct NothingShows
{
    NothingShows() { shown = false; }
    ~NothingShows()
    {
        ::KillTimer(nullptr, timer);
        EXPECT_FALSE(shown);
    }
    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD)
    {
        if (const HWND dialog = ::FindWindowA(WC_DIALOG, nullptr); dialog && ::IsWindowVisible(dialog))
        {
            shown = true;
            ::EndDialog(dialog, IDCANCEL);
        }
    }
    static inline bool shown = false;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, Poll);
};

} // namespace

TEST(TaskDialogWithCheckbox, ReturnsTheAnswerAndRemembersTheBox)
{
    const test::ModalDriver unticked([](HWND dialog) {
        EXPECT_EQ(LOWORD(::SendMessageA(dialog, DM_GETDEFID, 0, 0)), 101);
        test::PressButton(dialog, 100);
    });
    EXPECT_EQ(Ask(), 0);
    EXPECT_EQ(StoredChoice(), 1);

    const test::ModalDriver ticked([](HWND dialog) {
        ClickCentre(CheckBoxOf(dialog));
        ClickCentre(::GetDlgItem(dialog, 101));
    });
    EXPECT_EQ(Ask(), 1);
    EXPECT_EQ(StoredChoice(), 0);

    const NothingShows nothing;
    EXPECT_EQ(Ask(), -1);
}

TEST(TaskDialogWithCheckbox, WritesNothingWithoutAVerificationText)
{
    const test::ModalDriver driver([](HWND dialog) { test::PressButton(dialog, 101); });
    EXPECT_EQ(Ask(nullptr), 1);
    EXPECT_EQ(StoredChoice(), -5);
}

TEST(InfoWithCheckbox, RunsTheHostsTemplateAndRemembersTheBox)
{
    const auto ask = [] {
        return CInfoWithCheckboxDialog::InfoWithCheckbox(IDD_HOST_QUESTION, 19001, kSection, kEntry, nullptr,
                                                         IDC_HOST_TEXT, "Shall we?", MB_OK);
    };
    const test::ModalDriver yes([](HWND dialog) {
        EXPECT_EQ(test::TextOf(::GetDlgItem(dialog, IDC_HOST_TEXT)), "Shall we?");
        test::PressButton(dialog, IDYES);
    });
    EXPECT_EQ(ask(), IDYES);
    EXPECT_EQ(StoredChoice(), 1);

    const test::ModalDriver no([](HWND dialog) {
        ::CheckDlgButton(dialog, 19001, BST_CHECKED);
        test::PressButton(dialog, IDNO);
    });
    EXPECT_EQ(ask(), IDNO);
    EXPECT_EQ(StoredChoice(), 0);

    const NothingShows nothing;
    EXPECT_EQ(ask(), -1);
}
