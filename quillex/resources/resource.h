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

// CD lookup, downloads and the update prompt
#define IDD_VERSION_CHECK 19031
#define IDC_VERSION_QUESTION 19000
#define IDC_VERSION_GO 1026
#define IDC_VERSION_DAYS 1027
#define IDC_VERSION_CHECK_EVERY 1028
#define IDD_SELECT_CD 19142
#define IDD_SELECT_LOCAL_CD 19168
#define IDC_CD_LIST 1056
#define IDC_CD_REMEMBER 19003
#define IDS_DOWNLOAD_CAPTION 19106
#define IDS_DOWNLOAD_RUNNING 19107
#define IDS_DOWNLOAD_STARTING 19108
#define IDS_DOWNLOAD_ENDING 19109
#define IDS_DATABASE_DOWNLOAD_FAILED 19110
#define IDS_DATABASE_INSTALLING 19111

// Window frames, picture windows and buttons
#define IDB_FRAME_BORDER 19028

// Tabbed, folder and name dialogs. The folder dialog's child template goes by the name "IDD_XFOLDERDIALOG".
#define IDD_TABBED 19035
#define IDC_TABBED_TABS 19002
#define IDC_FOLDER_LABEL 1001
#define IDC_FOLDER_HISTORY 1002
#define IDS_RECURSIVE 19003
#define IDC_RECURSIVE 20049
#define IDD_ADD_NEW 19170
#define IDC_ADD_NEW_LABEL 19004
#define IDC_ADD_NEW_NAME 1306
#define IDD_PRESET_NAME 192
#define IDC_PRESET_NAME 1085
