// Enlarging pictures by 2, 3 or 4 with the hqx filters, which keep the edges of lettering smooth and sharp.
//
// The filters need a colour table of 64 MB, which is made on first use and has no lock: let one enlargement, or
// hqxInit, finish before other threads start theirs.
#pragma once

#include <quillex/imaging/Dib.h>

// Makes the table ready, by copying it where another process has published it. With share, a table that had to be
// computed is published until hqxCleanUp.
QUILLEX_API void hqxInit(bool share);
QUILLEX_API void hqxCleanUp();

// With another factor, an empty source or too little memory, these two leave their targets empty.

// From 32 bits to 32 bits, the fourth byte included. A target of the right size keeps its memory.
QUILLEX_API void Dib32HQX(int factor, const CDib& source, CDib& target);
// To 24 bits, with an 8-bit alpha picture when one is asked for. A source without alpha is opaque.
QUILLEX_API void DibHQX(int factor, const CDib& source, CDib& target, const CDib* sourceAlpha = nullptr,
                        CDib* targetAlpha = nullptr);
