#include "Text.h"

namespace
{

// Stored values depend on this line length.
constexpr int kHexBytesPerLine = 41;

int HexDigitValue(char digit)
{
    return digit <= '9' ? digit - '0' : digit - 'A' + 10;
}

} // namespace

CString BytesToHexString(const BYTE* data, int length, bool lineBreaks)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    CString text;
    for (int i = 0; i < length; ++i)
    {
        text.AppendChar(kDigits[data[i] >> 4]);
        text.AppendChar(kDigits[data[i] & 0x0F]);
        if (lineBreaks && (i + 1) % kHexBytesPerLine == 0)
            text += "\r\n";
    }
    return text;
}

BYTE* HexStringToBytes(const CString& text, int* size)
{
    const std::string_view digits = text.View();
    BYTE* const bytes = new BYTE[digits.size() / 2 + 1]();
    *size = 0;
    for (size_t at = 0; (at = digits.find_first_not_of(" \t\r\n", at)) < digits.size() - 1; at += 2)
        bytes[(*size)++] = static_cast<BYTE>(HexDigitValue(digits[at]) * 16 + HexDigitValue(digits[at + 1]));
    return bytes;
}

int SplitCString(CString text, char separator, std::vector<CString>& parts, int maxParts)
{
    parts.clear();
    int start = 0;
    for (int end; std::ssize(parts) + 1 < maxParts && (end = text.Find(separator, start)) >= 0; start = end + 1)
        parts.push_back(text.Mid(start, end - start));
    if (start < text.GetLength())
        parts.push_back(text.Mid(start));
    return static_cast<int>(parts.size());
}

COLORREF ParseRGBString(const char* text)
{
    int red = 0, green = 0, blue = 0;
    if (text)
        std::sscanf(text, "%d,%d,%d", &red, &green, &blue);
    return RGB(red, green, blue);
}

BOOL TextOutConverted(HDC dc, int x, int y, const char* text)
{
    const std::wstring wide = CString(text).Wide();
    return ::TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}
