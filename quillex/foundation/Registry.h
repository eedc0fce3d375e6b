// Registry access that does not go through the host's profile. Not exported.
#pragma once

#include <afx.h>

// One value's bytes and type. The bytes lie on a heap of the value's own.
class CRegistryValue
{
public:
    CRegistryValue();
    CRegistryValue(const CRegistryValue& other);
    CRegistryValue& operator=(const CRegistryValue& other);

    void SetString(const char* text, BOOL expand = FALSE);
    // FALSE, with the output untouched, for a value of another type or without enough data.
    BOOL GetDWORD(DWORD* value) const;
    BOOL GetString(CString& text) const;

    const BYTE* GetData() const { return m_pData; }
    DWORD GetSize() const { return m_dwSize; }
    DWORD GetType() const { return m_dwType; }

private:
    friend class CRegistry;

    void FreeData();
    // Replaces the data by a block of that size, which is a copy of `bytes` if they are given.
    void SetData(const void* bytes, DWORD size);

    // Destroying the heap frees the data.
    qx::UniqueHeap m_heap;
    BYTE* m_pData = nullptr;
    DWORD m_dwSize = 0;
    DWORD m_dwType = REG_NONE;
};

// The values below one root key, which stays the caller's. A null or empty name is a key's default value.
class CRegistry
{
public:
    explicit CRegistry(HKEY root) : m_hRoot(root) {}
    virtual ~CRegistry() = default;

    // For derived classes; the library does not call them.
    virtual BOOL OnValue(HKEY, const char* /*subKey*/, const char* /*name*/, const CRegistryValue&) { return TRUE; }
    virtual BOOL OnKey(HKEY, const char* /*subKey*/) { return TRUE; }

    // Creates the keys that are missing.
    BOOL Write(const char* subKey, const char* name, const CRegistryValue& value);
    // A missing key or value leaves `value` as it was.
    BOOL Read(const char* subKey, const char* name, CRegistryValue& value);
    // A null name deletes the key with everything below it.
    BOOL Delete(const char* subKey, const char* name);

private:
    HKEY m_hRoot;
};
