// The mask of one line of text, put together from the font's glyph bitmaps.
#include "DibFont.h"

#include "DCHelpers.h"
#include "PixelView.h"

#include <quillex/foundation/Shell.h>

#include <optional>
#include <vector>

namespace
{

constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

using GlyphFunction = decltype(&::GetGlyphOutlineW);

struct Glyph
{
    int Left() const { return metrics.gmptGlyphOrigin.x; }
    int Top() const { return metrics.gmptGlyphOrigin.y; }

    GLYPHMETRICS metrics{};
    // Empty for a glyph without ink, such as a space.
    CDib levels;
};

// Skins are drawn for these levels, although they never reach 255.
BYTE MaskLevel(BYTE glyphLevel)
{
    return glyphLevel == 0 ? 0 : (glyphLevel - 1) * 4;
}

// The buffer has the top row first, and rows padded to four bytes.
void UnpackLevels(std::vector<BYTE> buffer, int format, Glyph& glyph)
{
    const int width = glyph.metrics.gmBlackBoxX, height = glyph.metrics.gmBlackBoxY;
    if (!glyph.levels.Create(8, width, height))
        return;
    const bool packed = format == GGO_BITMAP;
    const int stride = ((packed ? width : width * 8) + 31) / 32 * 4;
    buffer.resize(stride * height);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* const row = buffer.data() + y * stride;
        BYTE* const levels = glyph.levels.GetPixelAddress(0, y);
        for (int x = 0; x < width; ++x)
            levels[x] = MaskLevel(!packed ? row[x] : row[x / 8] << x % 8 & 0x80 ? qx::kFullLevel : 0);
    }
}

bool ReadGlyph(GlyphFunction read, HDC dc, UINT code, int format, Glyph& glyph)
{
    const DWORD size = read(dc, code, format, &glyph.metrics, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR || size == 0)
        return size == 0;
    std::vector<BYTE> buffer(size);
    if (read(dc, code, format, &glyph.metrics, size, buffer.data(), &kIdentity) == GDI_ERROR)
        return false;
    UnpackLevels(std::move(buffer), format, glyph);
    // Layouts count on an empty row below the ink.
    ++glyph.metrics.gmBlackBoxY;
    return true;
}

struct LineExtent
{
    int width = 0, ascent = 0, descent = 0;
    // How far the first glyph reaches left of its cell, and the last one right of its own.
    int leftOverhang = 0, rightOverhang = 0;
};

LineExtent Measure(const std::vector<Glyph>& glyphs)
{
    LineExtent line;
    for (const Glyph& glyph : glyphs)
    {
        // Side bearings count on top of the cells, which makes the mask wider than the advance.
        line.width = line.width < glyph.Left() ? glyph.Left() : line.width + std::max(glyph.Left(), 0);
        line.width += glyph.metrics.gmCellIncX;
        if (&glyph == &glyphs.front())
            line.width += line.leftOverhang = std::max(-glyph.Left(), 0);
        if (&glyph == &glyphs.back())
            line.width += line.rightOverhang =
                std::max(glyph.Left() + int(glyph.metrics.gmBlackBoxX) - glyph.metrics.gmCellIncX, 0);
        line.ascent = std::max(line.ascent, glyph.Top());
        line.descent = std::max(line.descent, int(glyph.metrics.gmBlackBoxY) - glyph.Top());
    }
    return line;
}

// The boxes of slanted letters overlap, so neither may wipe out the other.
void Stamp(const CDib& levels, CPoint at, const CDib& mask)
{
    qx::ForEachPixel([](const BYTE* level, BYTE* cover) { *cover = std::max(*cover, *level); }, qx::PixelView(&levels),
                     qx::Within(qx::PixelView(&mask), levels.GetRect() + at));
}

CDib* RenderLine(GlyphFunction read, const std::wstring& codes, CDC* dc, int& ascent, int& advance, CFont* font,
                 CDib* target, int format)
{
    advance = 0;
    std::optional<CWindowDC> screen;
    if (!dc)
        dc = &screen.emplace(nullptr);
    const CSavedDC saved(dc);
    dc->SelectObject(font->GetSafeHandle());

    std::vector<Glyph> glyphs(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        if (!ReadGlyph(read, *dc, codes[i], format, glyphs[i]))
            return nullptr;

    const LineExtent line = Measure(glyphs);
    CDib mask;
    if (!mask.Create(8, line.width, line.ascent + line.descent + 1))
        return nullptr;
    int pen = line.leftOverhang;
    for (const Glyph& glyph : glyphs)
    {
        Stamp(glyph.levels, {std::max(pen + glyph.Left(), 0), line.ascent - glyph.Top()}, mask);
        pen += glyph.metrics.gmCellIncX;
    }
    ascent = line.ascent;
    advance = pen + line.rightOverhang;

    CDib* const result = target ? target : new CDib;
    result->Swap(mask);
    return result;
}

} // namespace

namespace Quillex
{

CDib* CDibFont::CreateMask(const std::wstring& text, CDC* dc, int& ascent, int& advance, CFont* font, CDib* target,
                           int format, bool wide)
{
    const GlyphFunction read = wide && IsWinNT() ? ::GetGlyphOutlineW : ::GetGlyphOutlineA;
    return RenderLine(read, text, dc, ascent, advance, font, target, format);
}

CDib* CDibFont::CreateMaskNU(const CString& text, CDC* dc, int& ascent, int& advance, CFont* font, CDib* target,
                             int format)
{
    const auto* const bytes = reinterpret_cast<const BYTE*>(text.GetString());
    return CreateMask(std::wstring(bytes, bytes + text.GetLength()), dc, ascent, advance, font, target, format, false);
}

} // namespace Quillex
