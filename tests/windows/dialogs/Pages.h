/*
 * Resource ids of the tabbed dialog tests, each with its own number.
 */
#pragma once

#define IDD_FIRST_PAGE 100
#define IDD_SECOND_PAGE 101
#define IDC_PAGE_VALUE 1000
#define IDR_TAB_ICON 102
