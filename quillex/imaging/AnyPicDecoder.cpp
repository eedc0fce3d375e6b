#include "AnyPicDecoder.h"

#include <quillex/foundation/Paths.h>

#include <string_view>

using namespace std::string_view_literals;

namespace
{

constexpr size_t kPictVersionOffset = 522;
constexpr size_t kShortestPict = 541;
// The preview's position, and then its length.
constexpr size_t kEpsPreviewOffset = 20;
constexpr size_t kRiffFormOffset = 8;

// By file type.
constexpr const char* kTraceTexts[] = {"",
                                       "Windows bitmap recognized.\n",
                                       "Mac PICT recognized.\n",
                                       "TGA file recognized.\n",
                                       "TIFF file recognized.\n",
                                       "JPEG file recognized.\n",
                                       "PNG file recognized.\n",
                                       "TIFF preview in EPS file recognized.\n",
                                       "WMF file recognized.\n",
                                       "EMF file recognized.\n",
                                       "PCX file recognized.\n",
                                       "PGM file recognized.\n",
                                       "GIF file recognized.\n",
                                       "WEBP file recognized.\n"};

bool Has(qx::Bytes data, std::string_view signature, size_t offset = 0)
{
    return data.size() >= offset + signature.size() &&
           std::memcmp(data.data() + offset, signature.data(), signature.size()) == 0;
}

// Targa has no signature; its header can only be plausible.
bool LooksLikeTarga(qx::Bytes data)
{
    constexpr size_t kMapType = 1, kImageType = 2, kMapBits = 7, kPixelBits = 16;
    const auto isDepth = [](BYTE bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; };
    const auto isImageType = [](BYTE type) { return type <= 3 || (type >= 9 && type <= 11); };
    return data.size() > kPixelBits && data[kMapType] <= 1 && isImageType(data[kImageType]) &&
           (data[kMapBits] == 0 || isDepth(data[kMapBits])) && isDepth(data[kPixelBits]);
}

bool IsPict(qx::Bytes data)
{
    const auto hasVersion = [data](std::string_view version) { return Has(data, version, kPictVersionOffset); };
    return data.size() >= kShortestPict &&
           (hasVersion("\x00\x11\x02\xFF"sv) || hasVersion("\x00\x11\x01"sv) || hasVersion("\x11\x01\x01\x00"sv));
}

// 0 when there is none.
DWORD EpsPreviewPosition(qx::Bytes data)
{
    qx::ByteReader reader(data);
    reader.Seek(kEpsPreviewOffset);
    const DWORD position = reader.U32(), length = reader.U32();
    return length != 0 ? position : 0;
}

CAnyPicDecoder::FileType TypeOf(const CDataSource& source)
{
    CString extension;
    if (!AfxCallGuarded([&] { extension = GetFileExtension(source.GetName().c_str(), true); }))
        CPicDecoder::raiseError(CTextException::kOutOfMemory, "Out of memory during strdup.");
    if (extension == "wmf")
        return CAnyPicDecoder::kWmf;
    if (extension == "emf")
        return CAnyPicDecoder::kEmf;
    return CAnyPicDecoder::DetermineFileType(source.Rest());
}

} // namespace

CAnyPicDecoder::FileType CAnyPicDecoder::DetermineFileType(qx::Bytes data)
{
    if (Has(data, "BM"))
        return kBmp;
    if (LooksLikeTarga(data))
        return kTarga;
    if (Has(data, "GIF8"))
        return kGif;
    if (Has(data, "II*\0"sv) || Has(data, "MM\0*"sv))
        return kTiff;
    if (IsPict(data))
        return kPict;
    if (Has(data, "\xFF\xD8\xFF"))
        return kJpeg;
    if (Has(data, "\x89PNG"))
        return kPng;
    if ((Has(data, "\xC5\xD0\xD3\xC6") || Has(data, "\xC6\xD3\xD0\xC5")) && EpsPreviewPosition(data) != 0)
        return kEpsWithPreview;
    if (Has(data, "\x0A") && Has(data, "\x01", 2))
        return kPcx;
    if (Has(data, "P2") || Has(data, "P5"))
        return kPgm;
    if (Has(data, "RIFF") && Has(data, "WEBP", kRiffFormOffset))
        return kWebp;
    return kUnknown;
}

void CAnyPicDecoder::MakeBmp(CDataSource* source, CBmp* bitmap, int wantedBits)
{
    const FileType type = TypeOf(*source);
    if (type != kUnknown)
        Trace(kTraceFormats, kTraceTexts[type]);
    if (type == kEpsWithPreview)
        source->Skip(EpsPreviewPosition(source->Rest()));
    DecoderFor(type).MakeBmp(source, bitmap, wantedBits);
}

CPicDecoder& CAnyPicDecoder::DecoderFor(FileType type)
{
    switch (type)
    {
    case kBmp:
        return m_bmp;
    case kPict:
        return m_pict;
    case kTarga:
        return m_targa;
    case kTiff:
    case kEpsWithPreview:
        return m_tiff;
    case kJpeg:
        return m_jpeg;
    case kPng:
        return m_png;
    case kWmf:
    case kEmf:
        return m_metafile;
    case kPcx:
        return m_pcx;
    case kPgm:
        return m_pgm;
    case kWebp:
        return m_webp;
    case kGif:
        raiseError(CTextException::kFormatRefused, "paintlib does not support gif.");
    default:
        raiseError(CTextException::kUnknownFileType, "Unknown file type.");
    }
}
