// The resources of the window tests, made by pictures/make_pictures.py.
#pragma once

// 10 x 10 unless said otherwise.
#define IDB_BLUE 101
#define IDB_GREEN 102
#define IDB_RED 103
#define IDB_GREY 104
// 30 x 30 yellow.
#define IDB_BIG 105
// Alpha pictures: opaque on the left half; a 4 x 4 opaque one.
#define IDB_LEFT_ALPHA 106
#define IDB_SMALL_ALPHA 107
// With alpha: blue on the left half and transparent on the right; opaque green; opaque red.
#define IDR_BLUE_PNG 111
#define IDR_GREEN_PNG 112
#define IDR_RED_PNG 113
