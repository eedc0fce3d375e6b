#pragma once

#include "Bitmap.h"
#include "DataSource.h"

// Turns encoded bytes into a bitmap: of 8 bits for pictures with a palette and for opaque grey ones, else of 32.
// A wanted depth of 0 leaves it so. Every failure is a CTextException or std::bad_alloc.
class CPicDecoder
{
public:
    static constexpr int kTraceErrors = 1;
    static constexpr int kTraceFormats = 2;
    static constexpr int kTraceSteps = 3;

    virtual ~CPicDecoder() = default;

    virtual void MakeBmpFromFile(const char* path, CBmp* bitmap, int wantedBits = 0);
    virtual void MakeBmpFromMemory(const void* data, int length, CBmp* bitmap, int wantedBits = 0);
    void MakeBmpFromResource(HINSTANCE instance, int id, CBmp* bitmap, int wantedBits, const char* type);
    virtual void MakeBmp(CDataSource* source, CBmp* bitmap, int wantedBits = 0);

    // Texts up to the level are appended to the file; null ends that. Set it while nothing is being decoded.
    static void SetTraceConfig(int level, const char* path);
    static void Trace(int level, const char* text);
    [[noreturn]] static void raiseError(CTextException::Code code, const char* text);

protected:
    virtual void DoDecode(CBmp&, CDataSource&) {}
};

namespace codecs
{

// Raises kUndecodable unless the data is sound.
inline void Require(bool sound, const char* complaint)
{
    if (!sound)
        CPicDecoder::raiseError(CTextException::kUndecodable, complaint);
}

} // namespace codecs
