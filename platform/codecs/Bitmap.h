#pragma once

#include <platform/base/Scoped.h>
#include <platform/codecs/TextException.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

// The picture that decoders fill and encoders read: 8-bit palette indices, or 32-bit pixels of blue, green, red and
// alpha. The lines lie one after the other in memory, the top one first. All of it is inline, so that hosts can make
// one too.
class CBmp
{
public:
    using Palette = std::array<RGBQUAD, 256>;

    static constexpr BYTE kOpaque = 255;
    // More than this would not fit into a 32-bit process along with its copies.
    static constexpr long long kMostPixels = 1 << 26;

    // Replaces the contents with zeros and a grey palette. Throws CTextException and then changes nothing.
    void Create(long long width, long long height, int bitsPerPixel, bool hasAlpha)
    {
        if (width < 1 || height < 1 || width > kMostPixels / height || bitsPerPixel < 1 || bitsPerPixel > 32)
            throw CTextException(CTextException::kUndecodable, "The picture's size or depth is out of range.");
        const size_t lineSize = (width * bitsPerPixel + 7) / 8;
        qx::UniqueMalloc<BYTE> bits(static_cast<BYTE*>(std::calloc(height, lineSize)));
        if (!bits)
            throw CTextException(CTextException::kOutOfMemory, "Out of memory for the picture.");

        m_lines.resize(height);
        for (size_t y = 0; y < m_lines.size(); ++y)
            m_lines[y] = bits.get() + y * lineSize;
        m_bits = std::move(bits);
        m_width = width;
        m_bitsPerPixel = bitsPerPixel;
        m_hasAlpha = hasAlpha;
        for (size_t level = 0; level < m_palette.size(); ++level)
            m_palette[level] = {BYTE(level), BYTE(level), BYTE(level), kOpaque};
    }

    // At the source's own depth (also named by 0), or from 8 bits to 32. The source may be this bitmap.
    void CreateCopy(const CBmp& source, int bitsPerPixel = 0)
    {
        const int from = source.m_bitsPerPixel, to = bitsPerPixel ? bitsPerPixel : from;
        if (to != from && (from != 8 || to != 32))
            throw CTextException(CTextException::kFormatRefused, "This change of depth is not supported.");
        CBmp copy;
        copy.Create(source.m_width, source.GetHeight(), to, source.m_hasAlpha);
        copy.m_palette = source.m_palette;
        if (to == from)
            std::memcpy(copy.GetBits(), source.GetBits(), source.GetBytesPerLine() * source.GetHeight());
        else
            std::transform(source.GetBits(), source.GetBits() + copy.GetPixels().size(), copy.GetPixels().begin(),
                           [&](BYTE index) { return source.m_palette[index]; });
        *this = std::move(copy);
    }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return static_cast<int>(m_lines.size()); }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    size_t GetBytesPerLine() const { return (size_t(m_width) * m_bitsPerPixel + 7) / 8; }
    // Without the flag, the decoders make every pixel opaque.
    bool HasAlpha() const { return m_hasAlpha; }
    void SetHasAlpha(bool hasAlpha) { m_hasAlpha = hasAlpha; }

    Palette& GetPalette() { return m_palette; }
    const Palette& GetPalette() const { return m_palette; }
    BYTE* GetBits() const { return m_bits.get(); }
    BYTE** GetLineArray() { return m_lines.data(); }
    BYTE* GetLine(int y) const { return m_lines[y]; }

    // For 32 bits only: all the pixels, or those of a line.
    std::span<RGBQUAD> GetPixels() const { return {reinterpret_cast<RGBQUAD*>(GetBits()), m_lines.size() * m_width}; }
    std::span<RGBQUAD> GetPixels(int y) const { return GetPixels().subspan(y * m_width, m_width); }

private:
    qx::UniqueMalloc<BYTE> m_bits;
    std::vector<BYTE*> m_lines;
    int m_width = 0;
    int m_bitsPerPixel = 0;
    bool m_hasAlpha = false;
    Palette m_palette{};
};

// The bitmap under the name by which hosts exchange it with the library.
class CWinBmp : public CBmp
{};
