/*
 * Decodes grey PGM pictures, in text or binary form, to 8 bits per pixel. DoDecode reads the
 * width, height and highest level with ReadNumber, which also reads the samples of the text form.
 * Binary samples start right after the separator that ReadNumber takes.
 */
#include "Decoders.h"
#include "Pixels.h"

using namespace codecs;

namespace
{

constexpr BYTE kTextForm = '2';
constexpr unsigned kMostByteLevel = 255;
constexpr unsigned kMostLevel = 65535;

bool IsDigit(BYTE c)
{
    return c >= '0' && c <= '9';
}

// Takes the rest of a comment when c begins one, and gives the character that then counts.
BYTE PastComment(CDataSource& source, BYTE c)
{
    // The line end is what comes back, and it counts as white space, so a comment also ends a
    // number.
    if (c == '#')
        while (c != '\n' && c != '\r')
            c = source.U8();
    return c;
}

// Also takes the one separator that follows.
unsigned ReadNumber(CDataSource& source)
{
    BYTE c = ' ';
    while (c == ' ' || (c >= '\t' && c <= '\r'))
        c = PastComment(source, source.U8());
    Require(IsDigit(c), "A number is missing in the PGM file.");

    unsigned number = 0;
    // At the end of the data a space stands in, so the last number needs no separator.
    for (; IsDigit(c); c = source.Rest().empty() ? ' ' : PastComment(source, source.U8()))
    {
        number = number * 10 + (c - '0');
        Require(number <= CBmp::kMostPixels, "A number in the PGM file is too large.");
    }
    return number;
}

} // namespace

void CPGMDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    const bool isText = source.Take(2)[1] == kTextForm;
    const unsigned width = ReadNumber(source), height = ReadNumber(source), most = ReadNumber(source);
    Require(most > 0 && most <= kMostLevel, "The PGM file's highest level is out of range.");
    bitmap.Create(width, height, 8, false);

    // Relies on the 8-bit rows lying together without padding.
    for (BYTE& pixel : std::span(bitmap.GetBits(), width * height))
    {
        const unsigned level = isText                  ? ReadNumber(source)
                               : most > kMostByteLevel ? source.U16BigEndian()
                                                       : source.U8();
        // Samples can exceed the highest level: where that is 100, 120 counts as 100.
        pixel = ScaleToByte(std::min(level, most), most);
    }
}
