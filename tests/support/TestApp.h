#pragma once

#include <afxwin.h>

#include <vector>

namespace test
{

// The host's application object. Its profile is a scratch key of this process, deleted with the object. An
// AfxMessageBox that no MessageBoxes object waits for, and an exception that leaves a handler, fail the test.
class TestApp : public CWinApp
{
public:
    TestApp();
    ~TestApp() override;

    int DoMessageBox(const char* prompt, UINT type, UINT helpId) override;
    LRESULT ProcessWndProcException(CException* exception, const MSG* message) override;
    void ClearProfile();
};

// The scratch profile's path below HKEY_CURRENT_USER. Tests may keep other keys of their own below it.
CString ProfileKey();

// While it lives, AfxMessageBox shows nothing, is recorded here and gives `answer`.
struct MessageBoxes
{
    explicit MessageBoxes(int answer = IDOK);
    MessageBoxes(const MessageBoxes&) = delete;
    ~MessageBoxes();

    int answer;
    std::vector<CString> texts;
    std::vector<UINT> types;
};

} // namespace test
