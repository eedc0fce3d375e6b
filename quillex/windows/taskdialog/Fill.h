// Painting that the task dialog and its controls share.
#pragma once

#include <platform/base/Win32.h>

namespace qx
{

// Leaves the DC's background colour as it was.
inline void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    const COLORREF previous = ::SetBkColor(dc, colour);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
}

} // namespace qx
