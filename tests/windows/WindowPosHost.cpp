// A second host for the window-position tests, whose profile is Software\QuillexTests\WindowPosHost.
//   store L T R B    stores a window with that rectangle
//   restore L T R B  restores one made at (0, 0, 10, 10), and exits with 0 when it then has that rectangle
#include <quillex/windows/WindowPos.h>

#include <cstdlib>

namespace
{

constexpr char kSection[] = "Windows", kName[] = "Main";

class Application : public CWinApp
{
public:
    Application() : CWinApp("WindowPosHost") {}

private:
    BOOL InitInstance() override
    {
        SetRegistryKey("QuillexTests");
        m_result = Run(__argc, __argv);
        return FALSE;
    }

    int ExitInstance() override { return m_result; }

    int Run(int count, char** arguments)
    {
        if (count != 6)
            return 100;
        const CRect rect(std::atoi(arguments[2]), std::atoi(arguments[3]), std::atoi(arguments[4]),
                         std::atoi(arguments[5]));
        const bool store = CString(arguments[1]) == "store";
        CWnd window;
        if (!window.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, store ? rect : CRect(0, 0, 10, 10), nullptr, 0))
            return 101;
        if (store)
        {
            StoreWindowPos(kSection, kName, &window);
            return 0;
        }
        RestoreWindowPos(kSection, kName, &window, 0);
        CRect now;
        window.GetWindowRect(&now);
        return now == rect ? 0 : 1;
    }

    int m_result = 102;
} g_application;

} // namespace
