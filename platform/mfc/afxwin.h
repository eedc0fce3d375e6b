// The framework for programs with windows. Its parts are included only through this header.
#pragma once

#include <afx.h>

#include <afxgdi_.h>
#include <afxcmd_.h>
#include <afxapp_.h>
#include <afxmenu_.h>
#include <afxwnd_.h>
#include <afxdlg_.h>
#include <afxctl_.h>
#include <afxmsg_.h>
