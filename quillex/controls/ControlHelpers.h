// What the small controls share. Not exported.
#pragma once

#include <afxwin.h>

// The system's message font, its height scaled.
LOGFONTA ScaledMessageFont(double scale);
// Half the internal and external leading of the DC's font.
int HalfLeading(const CDC& dc);
CString WindowTextOf(const CWnd& window);
// As it is displayed: "&&" is one "&", and a single one is dropped.
CString WithoutPrefixes(const char* text);
// The window's rectangle in its parent's client coordinates.
CRect RectInParent(const CWnd& window);

// Per channel, first x firstWeight + second x secondWeight, truncated and at most 255.
COLORREF MixColours(COLORREF first, double firstWeight, COLORREF second = 0, double secondWeight = 0);

// Of the bitmap, or without one of the icon; empty without either.
CSize PictureSize(HBITMAP bitmap, HICON icon);
// With the brush, or without one with the colour.
void FillWithBrushOrColour(CDC& dc, const CRect& rect, HBRUSH brush, COLORREF colour);
// A disabled text: once in the light colour, one pixel down and right, and once in the dark one.
void DrawEmbossedText(CDC& dc, const CString& text, CRect rect, UINT format, int lightColour = COLOR_3DHILIGHT,
                      int darkColour = COLOR_3DSHADOW);

// Makes a system button owner-drawn, and tells whether it was the default button.
bool MakeOwnerDrawn(CButton& button);
