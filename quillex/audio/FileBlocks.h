// Moving bytes inside a file. Both give false on a file error. Not exported.
#pragma once

#include <afx.h>

// Like memmove.
bool MoveFileBlock(__int64 destination, __int64 source, __int64 count, CFile& file);
// Moves everything from the offset on up by count bytes. The gap keeps what was there.
bool InsertFileSpace(__int64 offset, __int64 count, CFile& file);
