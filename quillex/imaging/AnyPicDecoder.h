#pragma once

#include "WebpDecoder.h"

#include <platform/codecs/Decoders.h>

// Finds out a picture's format and hands it to that decoder. Metafiles are known by their extension, and everything
// else by its first bytes.
class CAnyPicDecoder : public CPicDecoder
{
public:
    enum FileType
    {
        kUnknown,
        kBmp,
        kPict,
        kTarga,
        kTiff,
        kJpeg,
        kPng,
        kEpsWithPreview,
        kWmf,
        kEmf,
        kPcx,
        kPgm,
        kGif,
        kWebp
    };

    void MakeBmp(CDataSource* source, CBmp* bitmap, int wantedBits = 0) override;

    static FileType DetermineFileType(qx::Bytes data);

private:
    CPicDecoder& DecoderFor(FileType type);

    CBmpDecoder m_bmp;
    CTGADecoder m_targa;
    CTIFFDecoder m_tiff;
    CJPEGDecoder m_jpeg;
    CPictDecoder m_pict{m_jpeg};
    CPNGDecoder m_png;
    CWEMFDecoder m_metafile;
    CPCXDecoder m_pcx;
    CPGMDecoder m_pgm;
    CWebpDecoder m_webp;
};
