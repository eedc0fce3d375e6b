#pragma once

#include <afx.h>
#include <atlsimpcoll.h>

// A settings section in which a grid keeps its column layout. The host supplies the class and its storage; the grid
// only reads and writes integer values by key and asks for the default layout.
class CViewConfigSection
{
public:
    virtual ~CViewConfigSection() = default;

    // The stored value, or the default when the key is absent.
    virtual int ReadIntValue(const CString& key, int defaultValue) = 0;
    virtual void WriteIntValue(const CString& key, int value) = 0;
    // Called once at the start of every save, before any key is written.
    virtual void BeginWrite() = 0;
    // The section that holds the default layout.
    virtual CViewConfigSection& DefaultSection() = 0;
    virtual bool HasDefaultState() = 0;
    // Afterwards reading this section yields the default layout.
    virtual void ResetToDefaultState() = 0;
};

// A section with named column profiles, of which one is active.
class CViewConfigSectionProfiles : public CViewConfigSection
{
public:
    virtual void ListProfiles(CSimpleArray<CString>& profiles) = 0;
    virtual CString CurrentProfile() = 0;
    // Afterwards reading this section yields that profile's layout.
    virtual void SelectProfile(const CString& profile) = 0;
};
