#pragma once

#include <afx.h>

#include <functional>

// Has `write` fill a new file beside the path, which then takes the path's place. Whatever is thrown on the way, a
// file that was there stays as it was. Not exported.
void WriteFileSafely(const char* path, const std::function<void(CFile&)>& write);
