// The decoder of each format.
#pragma once

#include "PicDecoder.h"

// Windows and OS/2 headers; plain, run-length and bit-field pixels.
class CBmpDecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};

class CTGADecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};

// The first picture of the TIFF that starts at the source's position.
class CTIFFDecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};

class CJPEGDecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};

class CPNGDecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};

// Plays a Windows or enhanced metafile onto white.
class CWEMFDecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};

class CPCXDecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};

class CPGMDecoder : public CPicDecoder
{
    void DoDecode(CBmp& bitmap, CDataSource& source) override;
};

// Mac pictures made of bitmaps, pixmaps and JPEG data. Those that draw shapes or text are refused.
class CPictDecoder : public CPicDecoder
{
public:
    explicit CPictDecoder(CJPEGDecoder& jpeg) : m_jpeg(jpeg) {}

private:
    void DoDecode(CBmp& bitmap, CDataSource& source) override;

    CJPEGDecoder& m_jpeg;
};
