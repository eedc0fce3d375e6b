// Image lists with alpha, and buttons that show them. Each function replaces what the list held. Resources are those
// of AfxGetResourceHandle(). A picture without alpha is opaque, and what lies outside a strip is transparent.
#pragma once

#include <quillex/imaging/Dib.h>

#include <afxcmn.h>

// Cuts a strip into as many images of cx by cy as fit side by side. False also for a size below 1.
QUILLEX_API bool Create32BitImageList(CImageList& list, int id, const char* type, int cx, int cy);
// The ids name "PNG" resources and end with -1. The first gives the size; one that cannot be loaded ends the work.
QUILLEX_API bool CreateImageListFromPNGs(CImageList& list, const int* ids);
// Always true.
QUILLEX_API bool CreateSingleImageListFromDib(CImageList& list, const CDib* colour, const CDib* alpha);

// In these two the list must outlive the button's use of it.

// With text the image stands to the left of it; without, the caption is removed and the image is centred.
QUILLEX_API bool SetButtonBitmapFromPNG(CImageList& list, int id, CWnd* button, bool withText);
// The caller deletes the list. Null for a width below 1 or an empty strip.
QUILLEX_API CImageList* AddToolbarImageToButton(const CDib* stripColour, const CDib* stripAlpha, int width, int index,
                                                CButton* button, int margin);
