// Not exported.
#pragma once

#include "DCBitmap.h"

// A scratch bitmap with a DC to draw on it.
struct Canvas
{
    // In the format of the model.
    Canvas(HDC model, CSize size) : bitmap(::CreateCompatibleBitmap(model, size.cx, size.cy)), dc(model, bitmap.Get())
    {}
    Canvas(HDC model, CSize size, UINT bitCount)
        : bitmap(::CreateBitmap(size.cx, size.cy, 1, bitCount, nullptr)), dc(model, bitmap.Get())
    {}

    qx::UniqueGdi<HBITMAP> bitmap;
    CDCBitmap dc;
};
