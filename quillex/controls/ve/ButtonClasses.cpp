// The window classes through which dialog templates get VE buttons.
#include "ButtonVE_Menu.h"
#include "ButtonVE_Task.h"

#include <vector>

namespace
{

template <class Button>
LRESULT CALLBACK ButtonProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    const auto attach = [window] {
        if (CWnd::FromHandlePermanent(window))
            return true;
        auto button = std::make_unique<Button>();
        // From here on the object deletes itself with its window.
        return button->SubclassWindow(window) && button.release();
    };
    if (message == WM_NCCREATE && !AfxCallGuarded(false, attach))
        return FALSE;
    return ::DefWindowProcA(window, message, w, l);
}

// A global class outlives its module, and would then point at freed code.
struct RegisteredClasses
{
    ~RegisteredClasses()
    {
        for (const ATOM atom : atoms)
            ::UnregisterClassA(MAKEINTATOM(atom), ::GetModuleHandleA(nullptr));
    }

    std::vector<ATOM> atoms;
} g_classes;

[[maybe_unused]] const BOOL g_registered[] = {
    CButtonVE2::Register("CButtonVE2", ButtonProcedure<CButtonVE2>),
    CButtonVE2::Register("CButtonVE2_Image", ButtonProcedure<CButtonVE2_Image>),
    CButtonVE2::Register("CButtonVE2_Menu", ButtonProcedure<CButtonVE2_Menu>),
    CButtonVE2::Register("CButtonVE2_Task", ButtonProcedure<CButtonVE2_Task>)};

} // namespace

BOOL CButtonVE2::Register(const char* className, WNDPROC procedure)
{
    const WNDCLASSA windowClass{.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS,
                                .lpfnWndProc = procedure,
                                .hCursor = ::LoadCursorA(nullptr, IDC_ARROW),
                                .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                .lpszClassName = className};
    const ATOM atom = ::RegisterClassA(&windowClass);
    if (atom)
        g_classes.atoms.push_back(atom);
    return atom != 0;
}
