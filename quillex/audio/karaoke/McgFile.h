#pragma once

#include <quillex/Export.h>

#include <afx.h>

// Turns the scrambled graphics records of an MCG file into a .cdg file, replacing what is there. Gives 1, or 0 when a
// file fails or the input is too short for its header.
QUILLEX_API int DecodeMCGFile(CString mcgPath, CString& cdgPath);
