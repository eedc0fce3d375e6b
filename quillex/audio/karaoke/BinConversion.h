// Between raw disc images and separate files of sound and graphics. Both give 0 on success and -1 on failure.
#pragma once

#include <quillex/Export.h>

#include <afx.h>

// Writes an image's subcode to a CDG file and its audio to a WAV file. A last partial sector is dropped.
QUILLEX_API int SplitBIN(CString binPath, CString cdgPath, CString wavPath);
// Replaces the subcode of an existing image, which grows if the graphics are longer than it.
QUILLEX_API int WriteCDGToBIN(CString cdgPath, CString binPath);
