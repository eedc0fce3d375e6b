#pragma once

#define IDD_HOST_QUESTION 300
#define IDC_HOST_TEXT 1000
#define IDS_HOST_ELEMENT 301
