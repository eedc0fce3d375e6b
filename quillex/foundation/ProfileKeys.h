// Where the host's profile lies below HKEY_CURRENT_USER. Not exported.
#pragma once

#include "Paths.h"

#include <afxwin.h>

// Empty for a host without a registry key or a profile name, where the path would be that of other programs' keys.
inline CString ApplicationKeyPath()
{
    const CString company = CString(AfxGetApp()->m_pszRegistryKey).Trim('\\');
    const CString profile = CString(AfxGetApp()->m_pszProfileName).Trim('\\');
    return company.IsEmpty() || profile.IsEmpty() ? CString() : JoinPaths(JoinPaths("Software", company), profile);
}

inline CString SectionKeyPath(const CString& section)
{
    const CString application = ApplicationKeyPath();
    return application.IsEmpty() ? application : JoinPaths(application, section);
}
