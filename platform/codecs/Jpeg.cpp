#include "Decoders.h"
#include "ErrorTrap.h"
#include "PicEncoder.h"
#include "Pixels.h"

#include <jpeglib.h>
// It needs the configuration that jpeglib.h brings.
#include <jerror.h>

using namespace codecs;

namespace
{

struct Errors : jpeg_error_mgr
{
    Errors()
    {
        jpeg_std_error(this);
        error_exit = Fail;
        emit_message = FailOnLostPixels;
    }

    static void Fail(j_common_ptr info)
    {
        char message[JMSG_LENGTH_MAX];
        info->err->format_message(info, message);
        static_cast<Errors*>(info->err)->trap.Spring(message);
    }

    // libjpeg only warns of these, and makes up the rest of the picture.
    static void FailOnLostPixels(j_common_ptr info, int)
    {
        for (const int code : {JWRN_JPEG_EOF, JWRN_HIT_MARKER, JWRN_HUFF_BAD_CODE, JWRN_MUST_RESYNC})
            if (info->err->msg_code == code)
                Fail(info);
    }

    ErrorTrap trap;
};

J_COLOR_SPACE OutputSpaceFor(J_COLOR_SPACE stored)
{
    if (stored == JCS_CMYK || stored == JCS_YCCK)
        return JCS_CMYK;
    return stored == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_EXT_BGRA;
}

// Files with Adobe's marker store how much light an ink leaves, and others how much it takes.
void InksToColours(CBmp& bitmap, bool adobe)
{
    const auto light = [adobe](BYTE ink) { return adobe ? ink : 255 - ink; };
    for (RGBQUAD& pixel : bitmap.GetPixels())
    {
        const auto [cyan, magenta, yellow, black] = pixel;
        const auto level = [&, key = light(black)](BYTE ink) { return ScaleToByte(light(ink) * key, 255 * 255); };
        pixel = Colour(level(cyan), level(magenta), level(yellow));
    }
}

} // namespace

void CJPEGDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    Errors errors;
    jpeg_decompress_struct info{.err = &errors};
    const qx::ScopeExit destroy([&] { jpeg_destroy_decompress(&info); });

    errors.trap.Run([&] {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, source.Rest().data(), source.Rest().size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = OutputSpaceFor(info.jpeg_color_space);
        bitmap.Create(info.image_width, info.image_height, info.out_color_space == JCS_GRAYSCALE ? 8 : 32, false);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, bitmap.GetLineArray() + info.output_scanline,
                                info.output_height - info.output_scanline);
    });
    if (info.out_color_space == JCS_CMYK)
        InksToColours(bitmap, info.saw_Adobe_marker);
}

std::vector<BYTE> CJPEGEncoder::DoEncode(const CBmp& bitmap)
{
    Errors errors;
    jpeg_compress_struct info{.err = &errors};
    BYTE* bytes = nullptr;
    unsigned long size = 0;
    const qx::ScopeExit destroy([&] {
        // The buffer moves as it grows, and only this call tells where to.
        if (bytes)
            info.dest->term_destination(&info);
        jpeg_destroy_compress(&info);
        std::free(bytes);
    });

    errors.trap.Run([&] {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &bytes, &size);
        info.image_width = bitmap.GetWidth();
        info.image_height = bitmap.GetHeight();
        info.input_components = sizeof(RGBQUAD);
        info.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&info);
        jpeg_start_compress(&info, TRUE);
        for (int y = 0; y < bitmap.GetHeight(); ++y)
        {
            BYTE* line = bitmap.GetLine(y);
            jpeg_write_scanlines(&info, &line, 1);
        }
        jpeg_finish_compress(&info);
    });
    return {bytes, bytes + size};
}
