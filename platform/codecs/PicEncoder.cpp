/*
 * Checks the depth, has the derived class encode the whole picture in memory, then writes the
 * bytes in one call.
 */
#include "PicEncoder.h"

void CPicEncoder::MakeFileFromBmp(const char* path, const CBmp* bitmap)
{
    if (bitmap->GetBitsPerPixel() != 32)
        throw CTextException(CTextException::kFormatRefused, "Only 32-bit bitmaps can be encoded.");
    const std::vector<BYTE> bytes = DoEncode(*bitmap);

    const qx::UniqueHandle file(
        ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A short write counts as a failure too, and what was written stays on disk.
    if (!file || !::WriteFile(file.Get(), bytes.data(), bytes.size(), &written, nullptr) || written != bytes.size())
        throw CTextException(CTextException::kFileAccess, "The file cannot be written.");
}
