// Loading and saving pictures. A null alpha pointer means that no alpha picture is wanted or given. Nothing is kept
// between calls, so any thread may make them.
#pragma once

#include <platform/codecs/Bitmap.h>
#include <quillex/imaging/Dib.h>

// The loaders read BMP, PICT, Targa, TIFF (also as the preview of an EPS file), JPEG, PNG, PCX, PGM and WebP, and files
// named *.wmf or *.emf. They give 24 bits, and an 8-bit alpha picture that is opaque where the format has no alpha.
QUILLEX_API bool LoadDibFromFile(CDib* colour, CDib* alpha, const char* path);
// With these two, a palette or grey picture stays at 8 bits and the alpha picture is left as it was.
QUILLEX_API bool LoadDibFromMem(CDib* colour, CDib* alpha, const void* data, int length);
// Without an instance, from AfxGetResourceHandle().
QUILLEX_API bool LoadDibFromResource(CDib* colour, CDib* alpha, int id, const char* type, HINSTANCE instance = nullptr);

// False also for an empty picture, or an alpha picture of another size.
QUILLEX_API bool SaveDibToPNG(const CDib* colour, const CDib* alpha, const char* path);
QUILLEX_API bool SaveDibToJPG(const CDib* colour, const char* path);

// From 32 bits to 24 with alpha, or from 8 bits to 8 without. Other depths change nothing.
QUILLEX_API void BmpToDib(CDib* colour, const CWinBmp* source, CDib* alpha);
// To 32 bits. The fourth bytes come from the alpha picture, or else from a 32-bit picture itself. What the savers
// refuse changes nothing.
QUILLEX_API void DibToBmp(const CDib* colour, CWinBmp* target, const CDib* alpha);
