// From the reader's steps to keys and values.
#include "RegistryXml.h"

#include <afxwin.h>

#include <algorithm>
#include <charconv>
#include <span>

namespace RegistryXML
{

namespace
{

template <class Value>
using Named = std::pair<const char*, Value>;

const Named<HKEY> kRoots[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                              {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                              {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                              {"HKEY_USERS", HKEY_USERS},
                              {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};

constexpr Named<DWORD> kTypes[] = {{"REG_SZ", REG_SZ},
                                   {"REG_EXPAND_SZ", REG_EXPAND_SZ},
                                   {"REG_BINARY", REG_BINARY},
                                   {"REG_RESOURCE_LIST", REG_RESOURCE_LIST},
                                   {"REG_RESOURCE_REQUIREMENTS_LIST", REG_RESOURCE_REQUIREMENTS_LIST},
                                   {"REG_DWORD", REG_DWORD},
                                   {"REG_QWORD", REG_QWORD},
                                   {"REG_MULTI_SZ", REG_MULTI_SZ}};

// In this order. Files in use have "&rt;".
constexpr Named<const char*> kEntities[] = {
    {"&lt;", "<"}, {"&rt;", ">"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};

bool Is(const CString& name, const char* expected)
{
    return name.CompareNoCase(expected) == 0;
}

template <class Value>
Value Lookup(std::span<const Named<Value>> table, const CString& name, Value otherwise)
{
    const auto found = std::ranges::find_if(table, [&](const Named<Value>& row) { return Is(name, row.first); });
    return found == table.end() ? otherwise : found->second;
}

CString Decoded(const CString& utf8)
{
    std::wstring wide(utf8.GetLength(), L'\0');
    CString text(wide.data(), ::MultiByteToWideChar(CP_UTF8, 0, utf8, utf8.GetLength(), wide.data(), wide.size()));
    for (const auto& [entity, character] : kEntities)
        text.Replace(entity, character);
    return text;
}

// A character that is no digit counts as 0.
ULONGLONG HexValue(const CString& digits)
{
    ULONGLONG value = 0;
    for (const char& digit : digits.View())
    {
        int digitValue = 0;
        std::from_chars(&digit, &digit + 1, digitValue, 16);
        value = value << 4 | digitValue;
    }
    return value;
}

std::string NumberBytes(const CString& text, int size)
{
    constexpr int kPrefixLength = 2;
    const ULONGLONG value = HexValue(text.Mid(kPrefixLength, 2 * size));
    return std::string(reinterpret_cast<const char*>(&value), size);
}

// Two digits and a separator for each byte.
std::string BinaryBytes(const CString& text)
{
    std::string bytes(text.IsEmpty() ? 1 : (text.GetLength() + 1) / 3, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(HexValue(text.Mid(3 * i, 2)));
    return bytes;
}

std::string BytesOf(CString text, DWORD type)
{
    switch (type)
    {
    case REG_BINARY:
    case REG_RESOURCE_LIST:
    case REG_RESOURCE_REQUIREMENTS_LIST:
        return BinaryBytes(text);
    case REG_DWORD:
        return NumberBytes(text, sizeof(DWORD));
    case REG_QWORD:
        return NumberBytes(text, sizeof(ULONGLONG));
    case REG_MULTI_SZ:
        if (!text.IsEmpty())
            text += '\n';
        text.Remove('\r');
        text.Replace('\n', '\0');
        break;
    }
    return std::string(text.View()) + '\0';
}

template <class... Arguments>
void Complain(const char* format, const Arguments&... arguments)
{
    CString text;
    text.Format(format, arguments...);
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    AfxMessageBox(text);
}

class Importer
{
public:
    explicit Importer(bool writes) : m_writes(writes) {}

    bool Run(XmlReader& reader, const CString& path)
    {
        reader.SetShowErrors(TRUE);
        reader.SetFile(path);
        const qx::ScopeExit close([&] { reader.Close(); });
        while (reader.Read())
        {
            if (reader.GetNodeType() == XML_END_ELEMENT)
                EndElement(reader);
            else if (reader.GetNodeType() == XML_ATTRIBUTE && !TakeAttribute(reader))
                return false;
        }
        return reader.EndedWell() && m_keys.empty();
    }

    bool HasSeenAKey() const { return m_root != nullptr; }

private:
    // Each key holds only where its path ends in m_path, so that deep files cost no more than their length.
    struct OpenKey
    {
        int pathLength = 0;
        qx::UniqueKey handle;
    };

    struct Value
    {
        CString name, text, type;
    };

    bool TakeAttribute(const XmlReader& reader)
    {
        CString element, name, text;
        reader.GetName(element);
        reader.GetAttribute(name, text);
        name = Decoded(name);
        text = Decoded(text);
        if (Is(element, "k") && Is(name, "name"))
            return PushKey(text);
        if (!Is(element, "v"))
            return true;

        if (Is(name, "name"))
            m_value = {text};
        else if (Is(name, "value"))
            m_value = {m_value.name, text};
        else if (Is(name, "type"))
            m_value.type = text;
        return true;
    }

    bool PushKey(const CString& name)
    {
        if (m_keys.empty())
            m_root = Lookup<HKEY>(kRoots, m_rootName = name, nullptr);
        else
            m_path += (m_keys.size() == 1 ? "" : "\\") + name;
        if (!m_root)
            return false;

        OpenKey key{m_path.GetLength()};
        if (m_writes && ::RegOpenKeyA(m_root, m_path, key.handle.Put()) != ERROR_SUCCESS &&
            ::RegCreateKeyA(m_root, m_path, key.handle.Put()) != ERROR_SUCCESS)
        {
            Complain("couldn't create key %s\\%s", m_rootName, m_path);
            return false;
        }
        m_keys.push_back(std::move(key));
        return true;
    }

    void EndElement(const XmlReader& reader)
    {
        CString element;
        reader.GetName(element);
        element = Decoded(element);
        if (m_keys.empty())
            return;
        if (Is(element, "k"))
        {
            m_keys.pop_back();
            m_path.Truncate(m_keys.empty() ? 0 : m_keys.back().pathLength);
        }
        else if (Is(element, "v") && m_writes)
            Write(std::exchange(m_value, {}));
    }

    void Write(const Value& value) const
    {
        const DWORD type = Lookup<DWORD>(kTypes, value.type, REG_SZ);
        const std::string bytes = BytesOf(value.text, type);
        const char* const name = Is(value.name, "(Default)") ? "" : value.name.GetString();
        if (bytes.empty() ||
            ::RegSetValueExA(m_keys.back().handle.Get(), name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             bytes.size()) != ERROR_SUCCESS)
            Complain("couldn't set value %s", value.name);
    }

    bool m_writes;
    HKEY m_root = nullptr;
    CString m_rootName;
    // Below the root, of the innermost key.
    CString m_path;
    std::vector<OpenKey> m_keys;
    Value m_value;
};

} // namespace

BOOL ImportFile(XmlReader& reader, const CString& path)
{
    return Importer(true).Run(reader, path);
}

BOOL CheckFile(XmlReader& reader, const CString& path)
{
    Importer importer(false);
    return importer.Run(reader, path) && importer.HasSeenAKey();
}

} // namespace RegistryXML
