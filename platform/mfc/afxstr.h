#pragma once

#include <afxver_.h>

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

// A narrow string in the ANSI code page. A null pointer counts as an empty text, and positions and counts outside
// the string are clamped to it. Comparisons and searches end at the first zero byte.
class AFX_API CString
{
public:
    CString() = default;
    // Also takes MAKEINTRESOURCE of a string id.
    CString(const char* text);
    CString(const char* text, int length);
    CString(const wchar_t* text, int length = -1);
    explicit CString(char character, int count = 1) : m_text(count > 0 ? count : 0, character) {}
    explicit CString(std::string_view text) : m_text(text) {}

    CString& operator=(const char* text) { return *this = CString(text); }
    CString& operator=(const wchar_t* text) { return *this = CString(text); }
    CString& operator=(char character) { return *this = CString(character); }

    operator const char*() const { return m_text.c_str(); }
    const char* GetString() const { return m_text.c_str(); }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // Not in MFC: all the bytes as a view, and the text as UTF-16.
    std::string_view View() const { return m_text; }
    std::wstring Wide() const;

    // The index may be that of the terminating zero; any other outside the text throws.
    char GetAt(int index) const;
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char character);

    void SetString(const char* text, int length) { *this = CString(text, length); }
    void Append(const char* text, int length) { m_text.append(text, length > 0 ? length : 0); }
    void Append(const char* text) { m_text.append(text ? text : ""); }
    void AppendChar(char character) { m_text.push_back(character); }
    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char character);

    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;
    int Collate(const char* other) const { return Compare(other); }
    int CollateNoCase(const char* other) const { return CompareNoCase(other); }

    CString Mid(int first) const { return Mid(first, GetLength()); }
    CString Mid(int first, int count) const;
    CString Left(int count) const { return Mid(0, count); }
    CString Right(int count) const { return count > 0 ? Mid(GetLength() - count) : CString(); }
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    CString Tokenize(const char* delimiters, int& position) const;

    int Find(char character, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int FindOneOf(const char* set) const;
    int ReverseFind(char character) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& TrimLeft(const char* set = kWhiteSpace);
    CString& TrimRight(const char* set = kWhiteSpace);
    CString& Trim(const char* set = kWhiteSpace) { return TrimRight(set).TrimLeft(set); }
    CString& TrimLeft(char character) { return TrimLeft(CString(character)); }
    CString& TrimRight(char character) { return TrimRight(CString(character)); }
    CString& Trim(char character) { return Trim(CString(character)); }

    // These give the number of places changed.
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char character);
    // These give the new length.
    int Insert(int index, char character) { return Insert(index, CString(character)); }
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);
    void Truncate(int length) { Delete(length, GetLength()); }

    // A CString may be passed for %s.
    template <class... Arguments>
    void Format(const char* format, const Arguments&... arguments)
    {
        *this = Printf(format, Plain(arguments)...);
    }
    template <class... Arguments>
    void Format(UINT formatId, const Arguments&... arguments)
    {
        Format(CString(MAKEINTRESOURCEA(formatId)), arguments...);
    }
    template <class... Arguments>
    void AppendFormat(const char* format, const Arguments&... arguments)
    {
        *this += Printf(format, Plain(arguments)...);
    }
    void FormatV(const char* format, va_list arguments);

    // Leaves the string as it is when no module of the resource chain has the id.
    BOOL LoadString(UINT id);
    BOOL LoadString(HINSTANCE module, UINT id);

    // There is room for one more byte than asked for. Until ReleaseBuffer the string has the buffer's length.
    char* GetBuffer(int minimumLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int length = -1);

    friend CString operator+(CString left, const CString& right) { return std::move(left += right); }
    friend CString operator+(CString left, const char* right) { return std::move(left += right); }
    friend CString operator+(CString left, char right) { return std::move(left += right); }
    friend CString operator+(const char* left, const CString& right) { return CString(left) + right; }
    friend CString operator+(char left, const CString& right) { return CString(left) + right; }

    friend bool operator==(const CString& left, const CString& right) { return left.Compare(right) == 0; }
    friend bool operator==(const CString& left, const char* right) { return left.Compare(right) == 0; }
    friend bool operator==(const CString& left, char right) { return left.GetLength() == 1 && left[0] == right; }
    friend std::strong_ordering operator<=>(const CString& left, const CString& right)
    {
        return left.Compare(right) <=> 0;
    }
    friend std::strong_ordering operator<=>(const CString& left, const char* right)
    {
        return left.Compare(right) <=> 0;
    }

private:
    static constexpr const char* kWhiteSpace = " \t\n\v\f\r";

    static CString Printf(const char* format, ...);
    template <class T>
    static auto Plain(const T& argument)
    {
        if constexpr (std::is_base_of_v<CString, T>)
            return argument.GetString();
        else
        {
            static_assert(std::is_scalar_v<std::decay_t<T>>, "only numbers, pointers and CStrings can be formatted");
            return argument;
        }
    }

    std::string m_text;
};

// Gives the index-th field of a text cut at separator; FALSE and an empty result when there are fewer.
AFX_API BOOL AfxExtractSubString(CString& field, const char* text, int index, char separator = '\n');
