#include "ImageFiles.h"

#include "AnyPicDecoder.h"

#include <platform/codecs/PicEncoder.h>

namespace
{

bool SplitColours(const CBmp& source, CDib& colour, CDib* alpha)
{
    const BITMAPINFOHEADER topDown{sizeof topDown, source.GetWidth(), -source.GetHeight(), 1, 32};
    CDib view;
    view.CreateFromBits(&topDown, source.GetBits(), true);
    view.SplitRGBA(colour, alpha);
    return view.GetBits() && colour.GetBits() && (!alpha || alpha->GetBits());
}

bool CopyIndices(const CBmp& source, CDib& colour)
{
    if (!colour.Create(8, source.GetWidth(), source.GetHeight()))
        return false;
    for (int y = 0; y < source.GetHeight(); ++y)
        std::copy_n(source.GetLine(y), source.GetWidth(), colour.GetPixelAddress(0, y));
    std::ranges::transform(source.GetPalette(), colour.GetColorTable(), [](RGBQUAD entry) {
        return RGBQUAD{entry.rgbBlue, entry.rgbGreen, entry.rgbRed};
    });
    colour.GetHeader()->biClrUsed = colour.GetHeader()->biClrImportant = source.GetPalette().size();
    return true;
}

bool ToDib(const CBmp& source, CDib& colour, CDib* alpha)
{
    if (source.GetBitsPerPixel() == 32)
        return SplitColours(source, colour, alpha);
    return source.GetBitsPerPixel() == 8 && CopyIndices(source, colour);
}

bool ToBmp(const CDib* colour, const CDib* alpha, CBmp& target)
{
    if (!colour || !colour->GetBits() || (alpha && (!alpha->GetBits() || alpha->GetRect() != colour->GetRect())))
        return false;
    CDib joined;
    if (alpha || colour->GetBitCount() != 32)
    {
        joined.CreateRGBA(*colour, alpha);
        if (!joined.GetBits())
            return false;
        colour = &joined;
    }
    target.Create(colour->GetWidth(), colour->GetHeight(), 32, alpha != nullptr);
    for (int y = 0; y < target.GetHeight(); ++y)
        std::copy_n(colour->GetPixelAddress(0, y), target.GetBytesPerLine(), target.GetLine(y));
    return true;
}

template <class Decode>
bool Load(CDib* colour, CDib* alpha, Decode decode)
{
    return colour && AfxCallGuarded(false, [&] {
               CAnyPicDecoder decoder;
               CWinBmp bitmap;
               decode(decoder, &bitmap);
               return ToDib(bitmap, *colour, alpha);
           });
}

bool Save(CPicEncoder&& encoder, const CDib* colour, const CDib* alpha, const char* path)
{
    return path && AfxCallGuarded(false, [&] {
               CWinBmp bitmap;
               if (!ToBmp(colour, alpha, bitmap))
                   return false;
               encoder.MakeFileFromBmp(path, &bitmap);
               return true;
           });
}

} // namespace

bool LoadDibFromFile(CDib* colour, CDib* alpha, const char* path)
{
    return Load(colour, alpha, [=](CPicDecoder& decoder, CBmp* bitmap) { decoder.MakeBmpFromFile(path, bitmap, 32); });
}

bool LoadDibFromMem(CDib* colour, CDib* alpha, const void* data, int length)
{
    return Load(colour, alpha,
                [=](CPicDecoder& decoder, CBmp* bitmap) { decoder.MakeBmpFromMemory(data, length, bitmap); });
}

bool LoadDibFromResource(CDib* colour, CDib* alpha, int id, const char* type, HINSTANCE instance)
{
    return Load(colour, alpha, [=](CPicDecoder& decoder, CBmp* bitmap) {
        decoder.MakeBmpFromResource(instance ? instance : AfxGetResourceHandle(), id, bitmap, 0, type);
    });
}

bool SaveDibToPNG(const CDib* colour, const CDib* alpha, const char* path)
{
    return Save(CPNGEncoder(), colour, alpha, path);
}

bool SaveDibToJPG(const CDib* colour, const char* path)
{
    return Save(CJPEGEncoder(), colour, nullptr, path);
}

void BmpToDib(CDib* colour, const CWinBmp* source, CDib* alpha)
{
    if (colour && source)
        ToDib(*source, *colour, alpha);
}

void DibToBmp(const CDib* colour, CWinBmp* target, const CDib* alpha)
{
    if (target)
        AfxCallGuarded([=] { ToBmp(colour, alpha, *target); });
}
