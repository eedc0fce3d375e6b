// The ids of the library's resources and of their controls. Hosts share the resource chain and must avoid these.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
