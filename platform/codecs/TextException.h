#pragma once

#include <stdexcept>

// How the codecs fail. It is thrown by value.
class CTextException : public std::runtime_error
{
public:
    enum Code
    {
        kUndecodable = 2,
        kFileAccess = 4,
        kFormatRefused = 6,
        kUnknownFileType = 8,
        kOutOfMemory = 10,
        kEndOfFile = 11
    };

    CTextException(Code code, const char* text) : std::runtime_error(text), m_code(code) {}

    Code GetCode() const { return m_code; }

private:
    Code m_code;
};
