#pragma once

#include <quillex/Export.h>

#include <afx.h>

// The fixed block and the translation table of a module's version resource.
class QUILLEX_API CFileVersionInfo
{
public:
    struct Translation
    {
        WORD language;
        WORD codePage;
    };

    CFileVersionInfo();
    virtual ~CFileVersionInfo();

    // FALSE, with everything zero, unless both are found. A null argument changes nothing.
    BOOL Create(LPCSTR path);
    BOOL Create(HMODULE module);

    VS_FIXEDFILEINFO m_FileInfo{};
    // Points into the object's copy of the resource.
    const Translation* m_pTranslations = nullptr;
    UINT m_nTranslations = 0;
    BOOL m_bValid = FALSE;

private:
    void Reset();
    bool ReadResource(LPCSTR path);
    bool MakeRoomToConvert(size_t size);

    qx::UniqueMalloc<BYTE> m_pVersionData;
};
