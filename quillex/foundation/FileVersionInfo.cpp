#include "FileVersionInfo.h"

CFileVersionInfo::CFileVersionInfo() = default;
CFileVersionInfo::~CFileVersionInfo() = default;

void CFileVersionInfo::Reset()
{
    m_FileInfo = {};
    m_pTranslations = nullptr;
    m_nTranslations = 0;
    m_bValid = FALSE;
    m_pVersionData.reset();
}

bool CFileVersionInfo::ReadResource(LPCSTR path)
{
    const DWORD size = ::GetFileVersionInfoSizeA(path, nullptr);
    m_pVersionData.reset(size ? static_cast<BYTE*>(std::malloc(size)) : nullptr);
    void* value = nullptr;
    UINT length = 0;
    if (!m_pVersionData || !::GetFileVersionInfoA(path, 0, size, m_pVersionData.get()) ||
        !::VerQueryValueA(m_pVersionData.get(), "\\", &value, &length) || length < sizeof m_FileInfo)
        return false;

    m_FileInfo = *static_cast<VS_FIXEDFILEINFO*>(value);
    m_bValid = m_FileInfo.dwSignature == VS_FFI_SIGNATURE;
    if (!m_bValid || !::VerQueryValueA(m_pVersionData.get(), "\\VarFileInfo\\Translation", &value, &length))
        return false;
    m_pTranslations = static_cast<Translation*>(value);
    m_nTranslations = length / sizeof(Translation);
    return true;
}

BOOL CFileVersionInfo::Create(LPCSTR path)
{
    if (!path)
        return FALSE;
    if (ReadResource(path))
        return TRUE;
    Reset();
    return FALSE;
}

BOOL CFileVersionInfo::Create(HMODULE module)
{
    if (!module)
        return FALSE;
    char path[MAX_PATH + 1] = "";
    ::GetModuleFileNameA(module, path, MAX_PATH);
    return Create(path);
}
