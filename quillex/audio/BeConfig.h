/*
 * Lays out the settings record that goes to lame_enc.dll byte for byte, with the values of its tag
 * and of its channel mode.
 */
#pragma once

#include <platform/base/Win32.h>

constexpr DWORD BE_CONFIG_LAME = 256;

constexpr LONG BE_MP3_MODE_STEREO = 0;
constexpr LONG BE_MP3_MODE_JSTEREO = 1;
constexpr LONG BE_MP3_MODE_DUALCHANNEL = 2;
constexpr LONG BE_MP3_MODE_MONO = 3;

// The parameter record of lame_enc.dll, in its LAME form. Bit rates are in kbit/s.
#pragma pack(push, 1)
struct BE_CONFIG
{
    DWORD dwConfig;
    union
    {
        struct
        {
            DWORD dwStructVersion;
            DWORD dwStructSize;
            DWORD dwSampleRate;
            // 0 lets the encoder choose.
            DWORD dwReSampleRate;
            LONG nMode;
            DWORD dwBitrate;
            DWORD dwMaxBitrate;
            LONG nPreset;
            DWORD dwMpegVersion;
            DWORD dwPsyModel;
            DWORD dwEmphasis;
            BOOL bPrivate;
            BOOL bCRC;
            BOOL bCopyright;
            BOOL bOriginal;
            BOOL bWriteVBRHeader;
            BOOL bEnableVBR;
            // From 0, the best, to 9.
            INT nVBRQuality;
            DWORD dwVbrAbr_bps;
            INT nVbrMethod;
            BOOL bNoRes;
            BOOL bStrictIso;
            WORD nQuality;
            // Fills LHV1 up to 327 bytes: 22 fields of four bytes, two for nQuality and these 237.
            BYTE btReserved[237];
        } LHV1;
    } format;
};
#pragma pack(pop)

// The four bytes of dwConfig and the 327 of LHV1. Without the packing the size would be rounded up
// to 332, a multiple of four.
static_assert(sizeof(BE_CONFIG) == 331);
