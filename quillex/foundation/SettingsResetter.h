#pragma once

#include <quillex/Export.h>

#include <afx.h>

#include <vector>

// Throws the host's settings away, or replaces them from an XML registry file (see RegistryXml.h). A request is only
// noted in the profile; the next Init, which a host calls at its start, carries it out.
class QUILLEX_API CSettingsResetter
{
public:
    // Also cancels a pending import, and keeps nothing.
    void Reset();
    // The file is deleted once it has been imported. When that fails, the file and the settings stay.
    void LoadFromFile(LPCSTR path);
    void Init();

    // The section and entry of each value that outlives an import.
    std::vector<std::pair<CString, CString>> m_vecKeep;
};
