// Not exported. What the chart and the overview strip share of their window classes.
#pragma once

#include <afxwin.h>

namespace qx
{

// The library's cursor of both views, from the resource chain.
HCURSOR LoadWaveformCursor();
// True once no class of that name remains, also when it was gone already.
bool UnregisterWaveformClass(const char* name);

} // namespace qx
