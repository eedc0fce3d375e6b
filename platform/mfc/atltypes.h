// Sizes, points and rectangles.
#pragma once

#include <afxver_.h>

#include <utility>

// Adds constructors, arithmetic and comparison to the Win32 SIZE, POINT and RECT structures. The
// classes add no data members and no virtual functions, so their objects keep the layout that
// Windows calls expect. Operators and setters build a whole new value before assigning it, and
// CRect's moves and inflations all end in SetRect. Edges are never put in order along the way: a
// rectangle with swapped edges stays so until NormalizeRect is called.
class CSize : public SIZE
{
public:
    CSize() : SIZE{} {}
    CSize(int width, int height) : SIZE{width, height} {}
    CSize(SIZE size) : SIZE(size) {}
    CSize(POINT point) : SIZE{point.x, point.y} {}

    void SetSize(int width, int height) { *this = {width, height}; }
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
    void operator+=(SIZE size) { *this = *this + size; }
    void operator-=(SIZE size) { *this = *this - size; }
    CSize operator+(SIZE size) const { return {cx + size.cx, cy + size.cy}; }
    CSize operator-(SIZE size) const { return {cx - size.cx, cy - size.cy}; }
    CSize operator-() const { return {-cx, -cy}; }
};

class CPoint : public POINT
{
public:
    CPoint() : POINT{} {}
    CPoint(int atX, int atY) : POINT{atX, atY} {}
    CPoint(POINT point) : POINT(point) {}
    CPoint(SIZE size) : POINT{size.cx, size.cy} {}
    // From the two signed halves of a message parameter.
    explicit CPoint(LPARAM packed) : POINT{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))} {}

    void Offset(int dx, int dy) { *this = {x + dx, y + dy}; }
    void Offset(POINT by) { Offset(by.x, by.y); }
    void Offset(SIZE by) { Offset(by.cx, by.cy); }
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
    void operator+=(POINT by) { Offset(by); }
    void operator+=(SIZE by) { Offset(by); }
    void operator-=(POINT by) { Offset(-by.x, -by.y); }
    void operator-=(SIZE by) { Offset(-by.cx, -by.cy); }
    CPoint operator+(POINT by) const { return {x + by.x, y + by.y}; }
    CPoint operator+(SIZE by) const { return {x + by.cx, y + by.cy}; }
    CPoint operator-(SIZE by) const { return {x - by.cx, y - by.cy}; }
    // The difference of two points is a size, while a point less a size is again a point. (10, 8)
    // - (4, 3) gives the size (6, 5).
    CSize operator-(POINT from) const { return {x - from.x, y - from.y}; }
    CPoint operator-() const { return {-x, -y}; }
};

// Right and bottom are exclusive.
class CRect : public RECT
{
public:
    CRect() : RECT{} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}
    // The pointer is dereferenced at once, so it must not be null.
    CRect(const RECT* rect) : RECT(*rect) {}
    // The type of the second argument decides its meaning: a SIZE is added to the corner, a POINT
    // is the opposite corner. (10, 20) with size (30, 40) gives right 40 and bottom 60.
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    operator RECT*() { return this; }
    operator const RECT*() const { return this; }

    // Negative while left is greater than right.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    // Refers to left and top in place, relying on the two lying next to each other as in a POINT.
    // Writing through it moves this corner only, so the size changes.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // The division drops the fraction: edges 1 and 4 give 2.
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // With swapped edges no point is inside, so normalize first.
    BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }

    void SetRect(int l, int t, int r, int b) { *this = {l, t, r, b}; }
    void SetRect(POINT topLeft, POINT bottomRight) { *this = {topLeft, bottomRight}; }
    void SetRectEmpty() { *this = CRect(); }

    // Each amount pushes its own side outwards. InflateRect(2, 3) on {10, 10, 20, 20} gives {8, 7,
    // 22, 23}, so the width grows by 4.
    void InflateRect(int l, int t, int r, int b) { SetRect(left - l, top - t, right + r, bottom + b); }
    void InflateRect(int x, int y) { InflateRect(x, y, x, y); }
    void InflateRect(SIZE by) { InflateRect(by.cx, by.cy); }
    // The four fields are amounts for the sides, not a position.
    void InflateRect(const RECT* by) { InflateRect(by->left, by->top, by->right, by->bottom); }
    // Too large an amount makes the edges cross: {0, 0, 10, 10} deflated by 6 on each side becomes
    // {6, 6, 4, 4}, which IsRectEmpty reports as empty.
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE by) { InflateRect(-by.cx, -by.cy); }
    void DeflateRect(const RECT* by) { DeflateRect(by->left, by->top, by->right, by->bottom); }
    void OffsetRect(int x, int y) { SetRect(left + x, top + y, right + x, bottom + y); }
    void OffsetRect(POINT by) { OffsetRect(by.x, by.y); }
    void OffsetRect(SIZE by) { OffsetRect(by.cx, by.cy); }
    // Keeps the width: with left 10 and right 30, moving to 25 shifts both by 15, to 25 and 45.
    void MoveToX(int x) { OffsetRect(x - left, 0); }
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }

    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // Without an overlap this becomes all zeros and the result is FALSE.
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    // An empty rectangle is ignored, so a union can be gathered starting from a default CRect.
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }

    friend bool operator==(const CRect& a, const CRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    void operator+=(POINT by) { OffsetRect(by); }
    void operator+=(SIZE by) { OffsetRect(by); }
    void operator-=(POINT by) { OffsetRect(-by.x, -by.y); }
    void operator-=(SIZE by) { OffsetRect(-by.cx, -by.cy); }
    void operator&=(const RECT& other) { IntersectRect(this, &other); }
    void operator|=(const RECT& other) { UnionRect(this, &other); }
    // Rebuilt from the moved corner and the old size.
    CRect operator+(POINT by) const { return {TopLeft() + by, Size()}; }
    CRect operator+(SIZE by) const { return *this + CPoint(by); }
    CRect operator-(POINT by) const { return *this + -CPoint(by); }
    CRect operator-(SIZE by) const { return *this + -CPoint(by); }

    CRect operator&(const RECT& other) const
    {
        CRect result = *this;
        result &= other;
        return result;
    }

    CRect operator|(const RECT& other) const
    {
        CRect result = *this;
        result |= other;
        return result;
    }
};
