#include "Links.h"

#include <shellapi.h>

namespace
{

// The registered command up to its placeholder, blanks and all; empty when there is none.
CString HtmlHandlerCommand()
{
    char value[MAX_PATH];
    if (ReadRegDefault(HKEY_CLASSES_ROOT, ".htm", value) != ERROR_SUCCESS || !*value)
        return {};
    if (ReadRegDefault(HKEY_CLASSES_ROOT, CString(value) + "\\shell\\open\\command", value) != ERROR_SUCCESS)
        return {};

    CString command = value;
    int placeholder = command.Find("\"%1\"");
    if (placeholder < 0)
        placeholder = command.Find("%1");
    if (placeholder >= 0)
        command.Truncate(placeholder);
    return command;
}

} // namespace

LONG ReadRegDefault(HKEY root, const char* subKey, char* value)
{
    qx::UniqueKey key;
    if (const LONG error = ::RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, key.Put()))
        return error;

    DWORD size = MAX_PATH;
    const LONG error = ::RegQueryValueExA(key.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    value[error ? 0 : std::min<DWORD>(size, MAX_PATH - 1)] = '\0';
    return error;
}

CString QuoteUrlArgument(const char* url)
{
    constexpr BYTE kDelete = 0x7F;
    CString argument;
    for (const BYTE character : std::string_view(url))
    {
        if (character <= ' ' || character == '"' || character == kDelete)
            argument.AppendFormat("%%%02X", character);
        else
            argument += static_cast<char>(character);
    }
    // A single backslash would turn the closing quote into text.
    const int trailingBackslashes = argument.GetLength() - CString(argument).TrimRight('\\').GetLength();
    return '"' + argument + CString('\\', trailingBackslashes) + '"';
}

UINT OpenUrlWithHtmlHandler(const char* url, int show, UINT shellResult)
{
    if (!url || *url == '-' || *url == '/')
        return shellResult;
    const CString command = HtmlHandlerCommand();
    return CString(command).Trim().IsEmpty() ? shellResult : ::WinExec(command + " " + QuoteUrlArgument(url), show);
}

UINT OpenUrlInBrowser(const char* url, int show)
{
    const auto result = reinterpret_cast<UINT>(::ShellExecuteA(nullptr, "open", url, nullptr, nullptr, show));
    return result > HINSTANCE_ERROR ? result : OpenUrlWithHtmlHandler(url, show, result);
}
