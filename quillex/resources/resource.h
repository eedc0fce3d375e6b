// The ids of the library's resources and of their controls. Hosts share the resource chain and must avoid these.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The progress dialog
#define IDD_PROGRESS 19000
#define IDS_PROGRESS_CAPTION 19001
#define IDB_PROGRESS_HIGHLIGHT 19030
#define IDC_PROGRESS_BAR 1003
#define IDC_PROGRESS_STATUS 1005
#define IDC_PROGRESS_TIME 1006
