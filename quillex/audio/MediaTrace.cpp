/*
 * Reads switches from the current user's registry key and, where the trace is on, adds lines to a
 * text file. The switch is read once, as a MediaTrace is constructed, so a later change reaches
 * new objects alone. Point, Text and Number all end in Append, which opens and closes the file for
 * each line.
 */
#include "MediaTrace.h"

#include <quillex/foundation/Registry.h>

namespace
{

constexpr const char* kSettingsKey = "Software\\Tallowin\\MediaFile";
constexpr const char* kTraceFile = "c:\\trace.txt";

} // namespace

bool IsMediaSwitchOn(const char* name)
{
    return AfxCallGuarded(false, [&] {
        CRegistryValue value;
        DWORD number = 0;
        return CRegistry(HKEY_CURRENT_USER).Read(kSettingsKey, name, value) && value.GetDWORD(&number) && number != 0;
    });
}

MediaTrace::MediaTrace(const char* sourceName) : m_sourceName(sourceName), m_on(IsMediaSwitchOn("Debug")) {}

void MediaTrace::Point(Where where) const
{
    Append(nullptr, where);
}

void MediaTrace::Text(const char* text, Where where) const
{
    Append(text, where);
}

void MediaTrace::Number(int number, Where where) const
{
    // Room for the longest int: -2147483648 takes 11 characters, the quotes 2 and the terminator
    // 1.
    char quoted[16];
    std::snprintf(quoted, sizeof quoted, "\"%d\"", number);
    Append(quoted, where);
}

void MediaTrace::Append(const char* text, Where where) const
{
    if (!m_on)
        return;
    AfxCallGuarded([&] {
        CString line;
        line.Format("%s(%d)%s%s\n", m_sourceName, where.line(), text ? " - " : "", text ? text : "");
        CFile file(kTraceFile, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::shareDenyNone);
        file.SeekToEnd();
        file.Write(line, line.GetLength());
    });
}
