// A stand-in for the optional external task-dialog provider. It shows nothing and answers from the configuration:
// the default button and radio button, the box ticked, and S_FALSE so that a caller can tell it ran.
#include <windows.h>
#include <commctrl.h>

// Exported as TaskDialogIndirect; the system header already declares that name as an import.
extern "C" HRESULT WINAPI ProvideTaskDialog(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                            BOOL* verificationChecked)
{
    if (button)
        *button = config->nDefaultButton;
    if (radioButton)
        *radioButton = config->nDefaultRadioButton;
    if (verificationChecked)
        *verificationChecked = TRUE;
    return S_FALSE;
}
