#include "SettingsResetter.h"

#include "ProfileKeys.h"
#include "Registry.h"
#include "RegistryXml.h"

#include <shlwapi.h>

namespace
{

constexpr char kRequestSection[] = "Reset";
constexpr char kResetEntry[] = "Reset";
constexpr char kImportEntry[] = "LoadFromFile";

struct KeptValue
{
    CString key;
    CString entry;
    CRegistryValue value;
};

void DeleteKey(const CString& path)
{
    if (!path.IsEmpty())
        ::SHDeleteKeyA(HKEY_CURRENT_USER, path);
}

// Makes one key a copy of another.
bool ReplaceKey(const CString& target, const CString& source)
{
    DeleteKey(target);
    qx::UniqueKey key;
    return ::RegCreateKeyA(HKEY_CURRENT_USER, target, key.Put()) == ERROR_SUCCESS &&
           ::RegCopyTreeA(HKEY_CURRENT_USER, source, key.Get()) == ERROR_SUCCESS;
}

// Those of the wanted values that exist.
std::vector<KeptValue> ReadKeptValues(const std::vector<std::pair<CString, CString>>& wanted)
{
    std::vector<KeptValue> kept;
    for (const auto& [section, entry] : wanted)
    {
        KeptValue found{SectionKeyPath(section), entry};
        if (!found.key.IsEmpty() && CRegistry(HKEY_CURRENT_USER).Read(found.key, entry, found.value))
            kept.push_back(found);
    }
    return kept;
}

// Even a sound file can name a key that cannot be made, so the old settings wait beside the new until the end.
bool ReplaceSettings(const CString& path)
{
    const CString settings = ApplicationKeyPath();
    const CString backup = settings.IsEmpty() ? settings : settings + ".BeforeImport";
    if (!settings.IsEmpty() && !ReplaceKey(backup, settings))
    {
        DeleteKey(backup);
        return false;
    }

    DeleteKey(settings);
    RegistryXML::XmlReader reader;
    const bool imported = AfxCallGuarded(FALSE, [&] { return RegistryXML::ImportFile(reader, path); });
    if (imported || settings.IsEmpty() || ReplaceKey(settings, backup))
        DeleteKey(backup);
    return imported;
}

} // namespace

void CSettingsResetter::Reset()
{
    AfxGetApp()->WriteProfileInt(kRequestSection, kResetEntry, 1);
}

void CSettingsResetter::LoadFromFile(LPCSTR path)
{
    AfxGetApp()->WriteProfileString(kRequestSection, kImportEntry, path);
}

void CSettingsResetter::Init()
{
    CWinApp& app = *AfxGetApp();
    if (app.GetProfileInt(kRequestSection, kResetEntry, 0) != 0)
    {
        DeleteKey(ApplicationKeyPath());
        app.WriteProfileInt(kRequestSection, kResetEntry, 0);
    }

    const CString path = app.GetProfileString(kRequestSection, kImportEntry);
    if (path.IsEmpty())
        return;
    app.WriteProfileString(kRequestSection, kImportEntry, "");
    RegistryXML::XmlReader reader;
    if (!PathExists(path) || !RegistryXML::CheckFile(reader, path))
        return;

    const std::vector<KeptValue> kept = ReadKeptValues(m_vecKeep);
    if (ReplaceSettings(path))
        ::DeleteFileA(path);
    for (const auto& [key, entry, value] : kept)
        CRegistry(HKEY_CURRENT_USER).Write(key, entry, value);
}
