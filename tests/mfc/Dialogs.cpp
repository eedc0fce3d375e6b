/*
 * Runs modal and modeless dialogs through one form that exchanges an edit box, a check box and
 * radio buttons with its fields. A ModalDriver callback works the controls while DoModal is
 * running, and the fields are compared after it returns. The remaining tests cover dialogs that
 * end early or fail, and string resources.
 */
#include <support/Support.h>

#include "resource.h"

namespace
{

class Form : public CDialog
{
public:
    explicit Form(CWnd* parent = nullptr) : CDialog(IDD_FORM, parent) {}

    int number = 4, check = 1, choice = 0;
    int keysSeen = 0;
    bool endAtOnce = false;
    CEdit edit;

private:
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Control(exchange, IDC_NUMBER, edit);
        DDX_Text(exchange, IDC_NUMBER, number);
        // Must directly follow the exchange of the same control, as a failure puts the focus on
        // the control handled last. Failing also throws, so the check box and the choice are then
        // not read.
        DDV_MinMaxInt(exchange, number, 1, 9);
        DDX_Check(exchange, IDC_CHECK, check);
        DDX_Radio(exchange, IDC_FIRST_CHOICE, choice);
    }

    BOOL OnInitDialog() override
    {
        // EndDialog only marks the dialog to end, so the base class can still initialise a live
        // window.
        if (endAtOnce)
            EndDialog(IDABORT);
        return CDialog::OnInitDialog();
    }

    BOOL PreTranslateMessage(MSG* message) override
    {
        keysSeen += message->message == WM_KEYDOWN;
        return CDialog::PreTranslateMessage(message);
    }
};

TEST(Dialog, ExchangesAndValidatesOverADisabledOwner)
{
    test::HostWindow owner;
    test::MessageBoxes boxes;
    Form form(&owner);
    const test::ModalDriver driver([&](HWND dialog) {
        test::Snapshot("form", test::CaptureWindow(dialog));
        EXPECT_FALSE(owner.IsWindowEnabled());
        CRect place;
        form.GetWindowRect(&place);
        EXPECT_EQ(place.CenterPoint(), CPoint(400, 300));
        EXPECT_EQ(test::TextOf(form.edit), "4");

        // "4x" is no number and 10 is above 9, so each brings up a message box and leaves the
        // dialog open. 7 passes and closes it, after three key presses and two boxes.
        for (const char* text : {"4x", "10", "7"})
        {
            form.edit.SetWindowText(text);
            form.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
            form.CheckRadioButton(IDC_FIRST_CHOICE, IDC_SECOND_CHOICE, IDC_SECOND_CHOICE);
            test::PressKey(VK_RETURN);
        }
    });
    EXPECT_EQ(form.DoModal(), IDOK);
    EXPECT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(std::tuple(form.number, form.check, form.choice, form.keysSeen), std::tuple(7, 0, 1, 3));
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(form.edit.m_hWnd, nullptr);
}

TEST(Dialog, EndsEarlyOrFailsWithoutShowing)
{
    Form form;
    form.endAtOnce = true;
    EXPECT_EQ(form.DoModal(), IDABORT);
    EXPECT_EQ(form.m_hWnd, nullptr);
    EXPECT_EQ(CDialog(IDD_FORM + 1).DoModal(), -1);

    form.endAtOnce = false;
    ::PostQuitMessage(0);
    // The waiting quit message ends the modal loop with -1, and must still be there for
    // AfxPumpMessage to find.
    EXPECT_EQ(form.DoModal(), -1);
    EXPECT_FALSE(AfxPumpMessage());
}

TEST(Dialog, ModelessOneGoesWithItsObject)
{
    HWND handle = nullptr;
    {
        Form form;
        ASSERT_TRUE(form.Create(IDD_FORM));
        handle = form;
    }
    EXPECT_FALSE(::IsWindow(handle));
}

TEST(Resources, StringsAreLoadedById)
{
    CString text = "kept";
    // A failed load leaves the earlier text alone.
    EXPECT_FALSE(text.LoadString(IDS_GREETING + 1));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(CString(MAKEINTRESOURCEA(IDS_GREETING)), "Hello");
}

} // namespace
