/*
 * Wraps a file, memory block or resource in a data source and passes it to MakeBmp, which runs the
 * format's DoDecode and then converts the depth if asked. Errors go through raiseError, which
 * traces them before it throws. The trace level and path are shared by all decoders.
 */
#include "PicDecoder.h"

#include <fstream>

namespace
{

int g_traceLevel = 0;
std::string g_tracePath;

} // namespace

void CPicDecoder::MakeBmpFromFile(const char* path, CBmp* bitmap, int wantedBits)
{
    CFileSource source(path ? path : "");
    MakeBmp(&source, bitmap, wantedBits);
}

void CPicDecoder::MakeBmpFromMemory(const void* data, int length, CBmp* bitmap, int wantedBits)
{
    // Null data or a length below 1 gives an empty source.
    CMemSource source(qx::AsBytes(data, data && length > 0 ? length : 0));
    MakeBmp(&source, bitmap, wantedBits);
}

void CPicDecoder::MakeBmpFromResource(HINSTANCE instance, int id, CBmp* bitmap, int wantedBits, const char* type)
{
    CResourceSource source(instance, id, type);
    MakeBmp(&source, bitmap, wantedBits);
}

void CPicDecoder::MakeBmp(CDataSource* source, CBmp* bitmap, int wantedBits)
{
    // Decodes straight into the caller's bitmap, so a failure can leave it changed.
    DoDecode(*bitmap, *source);
    if (wantedBits != 0 && wantedBits != bitmap->GetBitsPerPixel())
        bitmap->CreateCopy(*bitmap, wantedBits);
}

void CPicDecoder::SetTraceConfig(int level, const char* path)
{
    g_traceLevel = level;
    g_tracePath = path ? path : "";
}

void CPicDecoder::Trace(int level, const char* text)
{
    // The file is opened and closed again for each text.
    if (level <= g_traceLevel && !g_tracePath.empty())
        std::ofstream(g_tracePath, std::ios::app) << text;
}

void CPicDecoder::raiseError(CTextException::Code code, const char* text)
{
    Trace(kTraceErrors, (std::string("Decoder error: ") + text + '\n').c_str());
    throw CTextException(code, text);
}
