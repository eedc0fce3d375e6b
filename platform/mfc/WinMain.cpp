// The entry point of a host that has only its application object. It is linked into the host, not into the DLL.
#include <afxwin.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
