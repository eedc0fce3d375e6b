/*
 * Numbers the resource identifiers, with 100 to 104 and 110 all distinct.
 */
#pragma once

#define IDD_FORM 100
#define IDC_NUMBER 101
#define IDC_CHECK 102
#define IDC_FIRST_CHOICE 103
#define IDC_SECOND_CHOICE 104
#define IDS_GREETING 110
