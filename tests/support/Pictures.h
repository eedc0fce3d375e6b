#pragma once

#include <quillex/imaging/Dib.h>

namespace test
{

// What the screen shows of a window, which must be visible and uncovered, as a 24-bit picture. Pending paints come
// first.
CDib CaptureClient(HWND window);
CDib CaptureWindow(HWND window);
CDib CaptureDC(HDC dc, const CRect& rect);

// Saves build/cmake/snapshots/NAME.png, to be looked at by a person.
void Snapshot(const char* name, const CDib& picture);

// The number of pixels of that colour, in the whole picture or in an area of it.
int CountPixels(const CDib& picture, COLORREF colour);
int CountPixels(const CDib& picture, COLORREF colour, const CRect& area);
// The same size and the same colours, whatever the depths.
bool SamePixels(const CDib& a, const CDib& b);

// The GDI objects of the process, to show that something leaks none.
int CountGdiObjects();

} // namespace test
