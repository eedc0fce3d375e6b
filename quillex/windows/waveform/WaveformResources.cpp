#include "WaveformResources.h"

#include <quillex/resources/resource.h>

namespace qx
{

HCURSOR LoadWaveformCursor()
{
    const char* const name = MAKEINTRESOURCEA(IDC_WAVE_POINTER);
    return ::LoadCursorA(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
}

bool UnregisterWaveformClass(const char* name)
{
    // Classes are registered for the host's instance, as AfxRegisterWndClass does.
    const HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSA existing;
    return ::UnregisterClassA(name, instance) || !::GetClassInfoA(instance, name, &existing);
}

} // namespace qx
