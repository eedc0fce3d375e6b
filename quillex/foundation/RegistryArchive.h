#pragma once

#include <quillex/Export.h>

#include <afx.h>

#include <memory>

// An archive whose bytes live in an entry of the host's profile: as hex text, split over several values when that is
// long, or in a file below the application-data folder when there are 1,000,000 or more.
class QUILLEX_API CRegistryArchive : public CArchive
{
public:
    // The mode is CArchive::store or CArchive::load. Loading what was never stored throws a CArchiveException.
    CRegistryArchive(LPCSTR section, LPCSTR entry, int mode);
    // Only now are the bytes stored, and a file that cannot be written throws a CArchiveException. An archive that
    // ends because of an exception stores nothing.
    virtual ~CRegistryArchive() noexcept(false);

    // The name of the entry's n-th part value.
    CString GetSubKey(int n) const;
    // Also creates the file's folder.
    CString GetKeyFilePath() const;
    void SaveToFile(const void* data, int length);
    // Removes the part values, which a shorter archive would otherwise leave behind.
    void DeleteOld();

    static CString GetPlaceholder();
    static CString GetPlaceholder2();
    // The most characters in one value, and the size from which the bytes go to a file.
    static int GetMaxSize();
    static int GetMaxSizeTotal();

private:
    CRegistryArchive(std::unique_ptr<CMemFile> file, LPCSTR section, LPCSTR entry, int mode);

    void Load();
    void LoadFile();
    CString JoinParts(bool& complete) const;
    void Store();
    void StoreText(const CString& text);

    std::unique_ptr<BYTE[]> m_pLoadBuffer;
    std::unique_ptr<CMemFile> m_pMemFile;
    CString m_strSection;
    CString m_strEntry;
    int m_nExceptionsAtStart;
};
