// What the painters of masked text share. Not exported.
#pragma once

#include "Dib.h"

namespace qx
{

// How far to move something that leaves that much room. `farSide` is the alignment that takes it all the way.
inline int AlignmentShift(int align, int farSide, int room, int middle = TA_CENTER)
{
    if (room <= 0)
        return 0;
    return align == farSide ? room : align == middle ? room / 2 : 0;
}

inline CDib FilledPicture(WORD bitCount, CSize size, COLORREF colour)
{
    CDib picture;
    if (picture.Create(bitCount, size.cx, size.cy))
        picture.Fill(colour);
    return picture;
}

} // namespace qx
