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

// Sound files
#define IDS_SCANNING_FILE 19002
#define IDD_MP3_SETTINGS 19033
#define IDC_MP3_CBR 1042
#define IDC_MP3_CBR_SLIDER 1043
#define IDC_MP3_VBR 1044
#define IDC_MP3_VBR_SLIDER 1045
#define IDC_MP3_MODE 1046
#define IDC_MP3_QUALITY 1047
#define IDC_MP3_CBR_VALUE 1048
#define IDC_MP3_VBR_VALUE 1049
