/*
 * Gives the test host a profile of its own and turns unexpected message boxes and escaped
 * exceptions into test failures. The profile key holds the process id, so test programs running
 * side by side stay apart. A living MessageBoxes object is reached through g_messageBoxes and
 * changes both reactions.
 */
#include "Support.h"

namespace test
{

namespace
{

constexpr char kRegistryKey[] = "QuillexTests";

// Not owned. Objects must not overlap, as a destructor resets this to null and not to an earlier
// object.
MessageBoxes* g_messageBoxes = nullptr;

CString ScratchName()
{
    CString name;
    name.Format("Host%lu", ::GetCurrentProcessId());
    return name;
}

} // namespace

CString ProfileKey()
{
    return CString("Software\\") + kRegistryKey + '\\' + ScratchName();
}

TestApp::TestApp() : CWinApp(ScratchName())
{
    SetRegistryKey(kRegistryKey);
    // A process that crashed may have had the same id.
    ClearProfile();
}

TestApp::~TestApp()
{
    ClearProfile();
}

void TestApp::ClearProfile()
{
    ::RegDeleteTreeA(HKEY_CURRENT_USER, ProfileKey());
}

int TestApp::DoMessageBox(const char* prompt, UINT type, UINT)
{
    if (!g_messageBoxes)
    {
        ADD_FAILURE() << "Unexpected message box: " << prompt;
        return IDCANCEL;
    }
    g_messageBoxes->texts.push_back(prompt);
    g_messageBoxes->types.push_back(type);
    return g_messageBoxes->answer;
}

LRESULT TestApp::ProcessWndProcException(CException* exception, const MSG* message)
{
    if (!g_messageBoxes)
        ADD_FAILURE() << exception->GetRuntimeClass()->m_lpszClassName << " left the handler of " << message->message;
    return CWinApp::ProcessWndProcException(exception, message);
}

MessageBoxes::MessageBoxes(int answer) : answer(answer)
{
    g_messageBoxes = this;
}

MessageBoxes::~MessageBoxes()
{
    g_messageBoxes = nullptr;
}

} // namespace test
