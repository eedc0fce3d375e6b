#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// The string table keeps 16 strings in each resource.
constexpr UINT kStringsPerBlock = 16;

int IndexOf(const char* found, const char* text)
{
    return found ? static_cast<int>(found - text) : -1;
}

} // namespace

CString::CString(const char* text)
{
    if (!IS_INTRESOURCE(text))
        m_text = text;
    else if (text)
        LoadString(LOWORD(text));
}

CString::CString(const char* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, length);
}

CString::CString(const wchar_t* text, int length)
{
    if (!text)
        return;
    if (length < 0)
        length = static_cast<int>(std::wcslen(text));
    m_text.resize(::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr));
    ::WideCharToMultiByte(CP_ACP, 0, text, length, m_text.data(), GetLength(), nullptr, nullptr);
}

std::wstring CString::Wide() const
{
    std::wstring wide(::MultiByteToWideChar(CP_ACP, 0, *this, GetLength(), nullptr, 0), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, *this, GetLength(), wide.data(), static_cast<int>(wide.size()));
    return wide;
}

char CString::GetAt(int index) const
{
    if (index < 0 || index > GetLength())
        AfxThrowInvalidArgException();
    return m_text[index];
}

void CString::SetAt(int index, char character)
{
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    m_text[index] = character;
}

CString& CString::operator+=(const CString& text)
{
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    Append(text);
    return *this;
}

CString& CString::operator+=(char character)
{
    AppendChar(character);
    return *this;
}

int CString::Compare(const char* other) const
{
    return std::strcmp(*this, other ? other : "");
}

int CString::CompareNoCase(const char* other) const
{
    return CString(*this).MakeLower().Compare(CString(other).MakeLower());
}

CString CString::Mid(int first, int count) const
{
    return CString(View().substr(std::clamp(first, 0, GetLength()), std::max(count, 0)));
}

CString CString::SpanIncluding(const char* set) const
{
    return Left(static_cast<int>(std::strspn(*this, set)));
}

CString CString::SpanExcluding(const char* set) const
{
    return Left(static_cast<int>(std::strcspn(*this, set)));
}

CString CString::Tokenize(const char* delimiters, int& position) const
{
    const size_t first = position < 0 ? std::string::npos : m_text.find_first_not_of(delimiters, position);
    if (first == std::string::npos)
    {
        position = -1;
        return {};
    }
    const size_t end = std::min(m_text.find_first_of(delimiters, first), m_text.size());
    position = static_cast<int>(end) + 1;
    return CString(View().substr(first, end - first));
}

int CString::Find(char character, int start) const
{
    return start < 0 || start >= GetLength() ? -1 : IndexOf(std::strchr(GetString() + start, character), *this);
}

int CString::Find(const char* text, int start) const
{
    return !text || start < 0 || start > GetLength() ? -1 : IndexOf(std::strstr(GetString() + start, text), *this);
}

int CString::FindOneOf(const char* set) const
{
    return IndexOf(std::strpbrk(*this, set), *this);
}

int CString::ReverseFind(char character) const
{
    return IndexOf(std::strrchr(*this, character), *this);
}

CString& CString::MakeUpper()
{
    ::CharUpperBuffA(m_text.data(), GetLength());
    return *this;
}

CString& CString::MakeLower()
{
    ::CharLowerBuffA(m_text.data(), GetLength());
    return *this;
}

CString& CString::MakeReverse()
{
    std::ranges::reverse(m_text);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    m_text.erase(0, m_text.find_first_not_of(set));
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    m_text.erase(m_text.find_last_not_of(set) + 1);
    return *this;
}

int CString::Replace(char from, char to)
{
    const int count = from == to ? 0 : static_cast<int>(std::ranges::count(m_text, from));
    std::ranges::replace(m_text, from, to);
    return count;
}

int CString::Replace(const char* from, const char* to)
{
    const std::string_view pattern = from ? from : "";
    if (pattern.empty())
        return 0;

    std::string result;
    int count = 0;
    size_t done = 0;
    for (size_t found; (found = m_text.find(pattern, done)) != std::string::npos; ++count)
    {
        result.append(m_text, done, found - done).append(to ? to : "");
        done = found + pattern.size();
    }
    if (count > 0)
        m_text = std::move(result.append(m_text, done));
    return count;
}

int CString::Remove(char character)
{
    return static_cast<int>(std::erase(m_text, character));
}

int CString::Insert(int index, const char* text)
{
    m_text.insert(std::clamp(index, 0, GetLength()), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    m_text.erase(std::clamp(index, 0, GetLength()), std::max(count, 0));
    return GetLength();
}

void CString::FormatV(const char* format, va_list arguments)
{
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);

    // An argument may point into this string.
    std::string result(std::max(length, 0), '\0');
    std::vsnprintf(result.data(), result.size() + 1, format, arguments);
    m_text = std::move(result);
}

CString CString::Printf(const char* format, ...)
{
    CString result;
    va_list arguments;
    va_start(arguments, format);
    result.FormatV(format, arguments);
    va_end(arguments);
    return result;
}

BOOL CString::LoadString(UINT id)
{
    // A module that has the string's block need not have the string.
    return std::ranges::any_of(AfxGetResourceChain(), [&](HINSTANCE module) { return LoadString(module, id); });
}

BOOL CString::LoadString(HINSTANCE module, UINT id)
{
    if (!::FindResourceA(module, MAKEINTRESOURCEA(id / kStringsPerBlock + 1), RT_STRING))
        return FALSE;
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
    if (length <= 0)
        return FALSE;
    *this = CString(text, length);
    return TRUE;
}

char* CString::GetBuffer(int minimumLength)
{
    return GetBufferSetLength(std::max(minimumLength, GetLength()));
}

char* CString::GetBufferSetLength(int length)
{
    if (length < 0)
        AfxThrowInvalidArgException();
    m_text.resize(length);
    return m_text.data();
}

void CString::ReleaseBuffer(int length)
{
    m_text.resize(length < 0 ? strnlen(*this, m_text.size()) : length);
    m_text[m_text.size()] = '\0';
}

BOOL AfxExtractSubString(CString& field, const char* text, int index, char separator)
{
    for (; text && index > 0; --index)
    {
        if ((text = std::strchr(text, separator)))
            ++text;
    }
    const char* end = text ? std::strchr(text, separator) : nullptr;
    field = end ? CString(text, static_cast<int>(end - text)) : CString(text);
    return text != nullptr;
}
