#include "WebpDecoder.h"

#include <platform/codecs/Pixels.h>

#include <webp/decode.h>

void CWebpDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    const qx::Bytes bytes = source.Take(source.Size());
    int width = 0, height = 0;
    codecs::Require(WebPGetInfo(bytes.data(), bytes.size(), &width, &height), "The WebP header is damaged.");
    bitmap.Create(width, height, 32, false);

    const qx::Unique<std::uint8_t*, WebPFree> decoded(WebPDecodeRGB(bytes.data(), bytes.size(), &width, &height));
    codecs::Require(decoded && width == bitmap.GetWidth() && height == bitmap.GetHeight(),
                    "The WebP picture cannot be decoded.");
    Trace(kTraceFormats, "Decoding 24 bit per pixel bitmap.\n");
    const std::uint8_t* rgb = decoded.Get();
    for (RGBQUAD& pixel : bitmap.GetPixels())
    {
        pixel = codecs::Colour(rgb[0], rgb[1], rgb[2]);
        rgb += 3;
    }
    Trace(kTraceSteps, "Decoding finished.\n");
}
