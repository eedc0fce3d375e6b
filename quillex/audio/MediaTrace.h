// The settings and the trace of the media decoder and the wave dump filter. Not exported.
#pragma once

#include <afx.h>

#include <source_location>

inline constexpr const char* kMediaFileTraceName = ".\\MediaFile";

// Whether that number among the decoder's registry settings is there and not 0.
bool IsMediaSwitchOn(const char* name);

// Appends progress lines to the trace file, if the "Debug" switch was on when the object was made. Never throws.
class MediaTrace
{
public:
    using Where = std::source_location;

    explicit MediaTrace(const char* sourceName);

    bool IsOn() const { return m_on; }
    void Point(Where where = Where::current()) const;
    void Text(const char* text, Where where = Where::current()) const;
    void Number(int number, Where where = Where::current()) const;

private:
    void Append(const char* text, Where where) const;

    const char* m_sourceName;
    bool m_on;
};
