#pragma once

#include "Bitmap.h"

// Writes a 32-bit bitmap as a file. Every failure is a CTextException or std::bad_alloc.
class CPicEncoder
{
public:
    virtual ~CPicEncoder() = default;

    // A file that is there already is not touched until the picture has been encoded.
    void MakeFileFromBmp(const char* path, const CBmp* bitmap);

private:
    virtual std::vector<BYTE> DoEncode(const CBmp& bitmap) = 0;
};

// With an alpha channel when the bitmap's flag says so.
class CPNGEncoder : public CPicEncoder
{
    std::vector<BYTE> DoEncode(const CBmp& bitmap) override;
};

// With libjpeg's default quality.
class CJPEGEncoder : public CPicEncoder
{
    std::vector<BYTE> DoEncode(const CBmp& bitmap) override;
};
