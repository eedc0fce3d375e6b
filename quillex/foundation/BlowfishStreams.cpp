// Encrypted files and memory blocks. Both hold the same stream: a header, and then pages of 4,096 bytes.
#include "Blowfish.h"

#include "SafeWrite.h"

#include <algorithm>
#include <array>
#include <climits>
#include <ctime>

namespace
{

struct StreamHeader
{
    int version;
    BYTE salt[8];
    int plainLength;
};

constexpr int kVersion = 1;
constexpr int kPageBytes = 4096;
// Each byte of a page is mixed with the one this far before it. Stored streams depend on the value.
constexpr int kMixDistance = 13;

using Page = std::array<BYTE, kPageBytes>;
using Transform = void (*)(const char* passPhrase, CFile& in, CFile& out);

void Require(bool holds)
{
    if (!holds)
        AfxThrowFileException(CFileException::endOfFile);
}

CBlowFish CipherFor(const StreamHeader& header, const char* passPhrase)
{
    std::string key(std::begin(header.salt), std::end(header.salt));
    key += passPhrase ? passPhrase : "";
    return {reinterpret_cast<const BYTE*>(key.data()), key.size()};
}

StreamHeader NewHeader(ULONGLONG plainLength)
{
    Require(plainLength <= INT_MAX);
    StreamHeader header{kVersion, {}, static_cast<int>(plainLength)};
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (BYTE& byte : header.salt)
        byte = static_cast<BYTE>(std::rand() % MAXBYTE + 1);
    return header;
}

void EncryptStream(const char* passPhrase, CFile& in, CFile& out)
{
    const StreamHeader header = NewHeader(in.GetLength());
    const CBlowFish cipher = CipherFor(header, passPhrase);
    out.Write(&header, sizeof header);
    for (int left = header.plainLength; left > 0; left -= kPageBytes)
    {
        Page page{};
        const UINT plainBytes = std::min(left, kPageBytes);
        Require(in.Read(page.data(), plainBytes) == plainBytes);
        cipher.Encrypt(page.data(), page.size());
        std::ranges::reverse(page);
        for (int i = kMixDistance; i < kPageBytes; ++i)
            page[i] ^= page[i - kMixDistance];
        out.Write(page.data(), page.size());
    }
}

void DecryptStream(const char* passPhrase, CFile& in, CFile& out)
{
    StreamHeader header;
    Require(in.Read(&header, sizeof header) == sizeof header && header.plainLength >= 0);
    const CBlowFish cipher = CipherFor(header, passPhrase);
    for (int left = header.plainLength; left > 0; left -= kPageBytes)
    {
        Page page;
        Require(in.Read(page.data(), page.size()) == page.size());
        for (int i = kPageBytes - 1; i >= kMixDistance; --i)
            page[i] ^= page[i - kMixDistance];
        std::ranges::reverse(page);
        cipher.Decrypt(page.data(), page.size());
        out.Write(page.data(), std::min(left, kPageBytes));
    }
}

BOOL TransformFile(Transform transform, const char* passPhrase, const char* inFile, const char* outFile)
{
    return AfxCallGuarded([&] {
        CFile in(inFile, CFile::modeRead | CFile::shareDenyNone);
        WriteFileSafely(outFile, [&](CFile& out) {
            transform(passPhrase, in, out);
            // The output may be about to replace it.
            in.Close();
        });
    });
}

BYTE* TransformMemory(Transform transform, const char* passPhrase, const BYTE* data, int length, int& outLength)
{
    if (length < 0 || (length > 0 && !data))
        return nullptr;
    return AfxCallGuarded<BYTE*>(nullptr, [&] {
        CMemFile in(const_cast<BYTE*>(data), length), out(kPageBytes);
        transform(passPhrase, in, out);
        BYTE* const block = new BYTE[out.GetLength()];
        out.SeekToBegin();
        outLength = out.Read(block, out.GetLength());
        return block;
    });
}

} // namespace

BOOL CBlowFish::EncryptFileA(const char* passPhrase, const char* inFile, const char* outFile)
{
    return TransformFile(EncryptStream, passPhrase, inFile, outFile);
}

BOOL CBlowFish::DecryptFileA(const char* passPhrase, const char* inFile, const char* outFile)
{
    return TransformFile(DecryptStream, passPhrase, inFile, outFile);
}

unsigned char* CBlowFish::EncryptMemory(const char* passPhrase, const unsigned char* data, int length, int& outLength)
{
    return TransformMemory(EncryptStream, passPhrase, data, length, outLength);
}

unsigned char* CBlowFish::DecryptMemory(const char* passPhrase, const unsigned char* data, int length, int& outLength)
{
    return TransformMemory(DecryptStream, passPhrase, data, length, outLength);
}
