#include "Registry.h"

#include <cstring>

namespace
{

constexpr REGSAM kDeleteAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

qx::UniqueKey OpenKey(HKEY root, const char* subKey, REGSAM access)
{
    HKEY key = nullptr;
    return qx::UniqueKey(::RegOpenKeyExA(root, subKey, 0, access, &key) == ERROR_SUCCESS ? key : nullptr);
}

bool DeleteTree(HKEY root, const char* subKey);

// Always takes the first that remains, since deleting renumbers the rest.
bool DeleteSubKeys(HKEY key)
{
    for (;;)
    {
        DWORD count = 0, longest = 0;
        if (::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        if (count == 0)
            return true;
        // The length is in characters, of up to two bytes each.
        std::vector<char> name(2 * longest + 1);
        if (::RegEnumKeyA(key, 0, name.data(), name.size()) != ERROR_SUCCESS || !DeleteTree(key, name.data()))
            return false;
    }
}

bool DeleteTree(HKEY root, const char* subKey)
{
    if (const qx::UniqueKey key = OpenKey(root, subKey, kDeleteAccess); !key || !DeleteSubKeys(key.Get()))
        return false;
    return ::RegDeleteKeyA(root, subKey) == ERROR_SUCCESS;
}

} // namespace

CRegistryValue::CRegistryValue() : m_heap(::HeapCreate(0, 0, 0))
{
    if (!m_heap)
        AfxThrowMemoryException();
}

CRegistryValue::CRegistryValue(const CRegistryValue& other) : CRegistryValue()
{
    *this = other;
}

CRegistryValue& CRegistryValue::operator=(const CRegistryValue& other)
{
    if (other.m_pData)
        SetData(other.m_pData, other.m_dwSize);
    else
        FreeData();
    m_dwType = other.m_dwType;
    return *this;
}

void CRegistryValue::FreeData()
{
    if (m_pData)
        ::HeapFree(m_heap.Get(), 0, std::exchange(m_pData, nullptr));
    m_dwSize = 0;
}

void CRegistryValue::SetData(const void* bytes, DWORD size)
{
    auto* const block = static_cast<BYTE*>(::HeapAlloc(m_heap.Get(), HEAP_ZERO_MEMORY, size));
    if (!block)
        AfxThrowMemoryException();
    // The bytes may be the old data, so that goes last.
    if (bytes)
        std::memcpy(block, bytes, size);
    FreeData();
    m_pData = block;
    m_dwSize = size;
}

void CRegistryValue::SetString(const char* text, BOOL expand)
{
    SetData(text, text ? std::strlen(text) + 1 : 1);
    m_dwType = expand ? REG_EXPAND_SZ : REG_SZ;
}

BOOL CRegistryValue::GetDWORD(DWORD* value) const
{
    if ((m_dwType != REG_DWORD && m_dwType != REG_DWORD_BIG_ENDIAN) || m_dwSize < sizeof *value)
        return FALSE;
    std::memcpy(value, m_pData, sizeof *value);
    return TRUE;
}

BOOL CRegistryValue::GetString(CString& text) const
{
    if ((m_dwType != REG_SZ && m_dwType != REG_EXPAND_SZ && m_dwType != REG_LINK) || !m_pData)
        return FALSE;
    const auto* characters = reinterpret_cast<const char*>(m_pData);
    text.SetString(characters, static_cast<int>(strnlen(characters, m_dwSize)));
    return TRUE;
}

BOOL CRegistry::Write(const char* subKey, const char* name, const CRegistryValue& value)
{
    qx::UniqueKey key;
    return ::RegCreateKeyExA(m_hRoot, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.Put(),
                             nullptr) == ERROR_SUCCESS &&
           ::RegSetValueExA(key.Get(), name, 0, value.m_dwType, value.m_pData, value.m_dwSize) == ERROR_SUCCESS;
}

BOOL CRegistry::Read(const char* subKey, const char* name, CRegistryValue& value)
{
    const qx::UniqueKey key = OpenKey(m_hRoot, subKey, KEY_READ);
    DWORD size = 0;
    if (!key || ::RegQueryValueExA(key.Get(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return FALSE;

    value.SetData(nullptr, size);
    DWORD type = REG_NONE;
    if (::RegQueryValueExA(key.Get(), name, nullptr, &type, value.m_pData, &size) != ERROR_SUCCESS)
    {
        value.FreeData();
        return FALSE;
    }
    value.m_dwType = type;
    return TRUE;
}

BOOL CRegistry::Delete(const char* subKey, const char* name)
{
    // An empty path would open the root itself and strip it bare.
    if (!name)
        return !CString(subKey).Trim('\\').IsEmpty() && DeleteTree(m_hRoot, subKey);
    const qx::UniqueKey key = OpenKey(m_hRoot, subKey, kDeleteAccess);
    return key && ::RegDeleteValueA(key.Get(), name) == ERROR_SUCCESS;
}
