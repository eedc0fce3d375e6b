/*
 * Builds a whole .cdg lyric song in memory. Each line of text is drawn once with GDI and cut into
 * tiles, and WritePage then replays those tiles first to show a line and later to highlight it.
 * The position in the pack stream is the clock, so everything has to be written in order of time:
 * IdleUntil can wait, but never go back.
 */
#include "SongWriter.h"

#include <quillex/imaging/DCHelpers.h>
#include <quillex/imaging/Dib.h>

#include <vector>

using namespace CDG;

namespace demo
{

namespace
{

constexpr const char* kLines[] = {"Morning spreads its wings",   "Every little window sings",
                                  "Follow where the colours go", "Line by line the letters glow",
                                  "Evening hums a quiet tune",   "Sailing by a pixel moon",
                                  "Keep the beat, play along",   "Anyone can sing this song"};

constexpr BYTE kBackground = 0, kUnsung = 1, kSung = 2, kFrame = 3;
constexpr int kFontHeight = 23;
constexpr int kTileRowsPerLine = 2;
constexpr int kFirstTileRow = 3;
// Text fills two of every three rows, so the fourth line ends at row 3 + 3 * 3 + 1 = 13.
constexpr int kTileRowsBetweenLines = 3;
constexpr int kColumns = kScreenWidth / kTileWidth;
constexpr BYTE kScrollUp = 0x20;
constexpr int kPacksPerScroll = 4;

struct LineTile
{
    int column;
    int row;
    TileBits bits;
};

CDib Lettered(const char* text)
{
    CRect area(0, 0, kScreenWidth, kTileRowsPerLine * kTileHeight);
    CBitmapDC dc(area.Width(), area.Height(), nullptr, RGB(0, 0, 0));
    CFont font;
    // Without antialiasing a pixel is either text or background, as a two-colour tile requires.
    font.CreateFont(kFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
    const qx::ScopedSelect selected(dc, font.m_hObject);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.DrawText(text, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    CDib picture;
    picture.CreateFromBitmap(*std::unique_ptr<CBitmap>(dc.Close()));
    return picture;
}

// The tiles that the text touches, from left to right.
std::vector<LineTile> TilesOf(const char* text)
{
    const CDib picture = Lettered(text);
    std::vector<LineTile> tiles;
    // Goes down each column before moving right: index 5 is column 2, row 1. WritePage relies on
    // this order, since its highlight times grow with the column.
    for (int index = 0; index < kColumns * kTileRowsPerLine; ++index)
    {
        LineTile tile{index / kTileRowsPerLine, index % kTileRowsPerLine, {}};
        for (int y = 0; y < kTileHeight; ++y)
        {
            for (int x = 0; x < kTileWidth; ++x)
            {
                const COLORREF pixel = picture.GetPixel(tile.column * kTileWidth + x, tile.row * kTileHeight + y);
                // Each pixel pushes the earlier ones up, so after six the leftmost is in bit 5.
                // The bits must start at zero.
                tile.bits[y] = static_cast<BYTE>(tile.bits[y] << 1 | (GetGValue(pixel) > MAXBYTE / 2));
            }
        }
        // Blank tiles would cost packs without changing the picture.
        if (tile.bits != TileBits{})
            tiles.push_back(tile);
    }
    return tiles;
}

int TileRowOf(int line, const LineTile& tile)
{
    return kFirstTileRow + line * kTileRowsBetweenLines + tile.row;
}

void WritePage(SongWriter& song, int startPack, std::span<const std::vector<LineTile>> lines)
{
    song.IdleUntil(startPack);
    // The first page has nothing to scroll away. Scroll runs before PackCount is read, so a step
    // takes 1 + 4 = 5 packs, and there are enough steps to move a full screen out.
    for (int step = 0; startPack > 0 && step < kScreenHeight / kTileHeight; ++step)
        song.Scroll(false, kBackground, 0, kScrollUp).IdleUntil(song.PackCount() + kPacksPerScroll);
    song.Preset(kBackground).Border(kFrame);
    // Entries 0 to 3 follow the order of kBackground, kUnsung, kSung and kFrame.
    song.Colours(0, {RGB(16, 32, 112), RGB(240, 240, 240), RGB(240, 192, 32), RGB(16, 16, 64)});

    for (int line = 0; line < kLinesPerPage; ++line)
    {
        for (const LineTile& tile : lines[line])
            song.Tile(tile.column, TileRowOf(line, tile), kBackground, kUnsung, tile.bits);
    }
    // All the packs above have to fit into the lead-in, or the first highlights come late.
    for (int line = 0; line < kLinesPerPage; ++line)
    {
        const int lineStart = startPack + (kLeadInSeconds + line * kSecondsPerLine) * kPacksPerSecond;
        for (const LineTile& tile : lines[line])
        {
            // Spreads the line's time evenly over the screen's width: halfway across is 1.5
            // seconds into a three-second line. Multiplying first keeps the fraction from being
            // lost.
            song.IdleUntil(lineStart + tile.column * kSecondsPerLine * kPacksPerSecond / kColumns);
            // Flips colour numbers in place: 1 ^ 3 = 2 turns unsung into sung, and the 0 leaves
            // the other pixels alone.
            song.XorTile(tile.column, TileRowOf(line, tile), 0, kUnsung ^ kSung, tile.bits);
        }
    }
}

} // namespace

std::string MakeLyricSong(int seconds)
{
    std::vector<std::vector<LineTile>> lines;
    for (const char* text : kLines)
        lines.push_back(TilesOf(text));

    SongWriter song;
    // With eight lines, page 2 starts at 2 * 4 % 8 = 0 again. The number of lines must stay a
    // multiple of kLinesPerPage, or a subspan would run past the end.
    for (int page = 0; page * kSecondsPerPage < seconds; ++page)
        WritePage(song, page * kSecondsPerPage * kPacksPerSecond,
                  std::span(lines).subspan(page * kLinesPerPage % lines.size(), kLinesPerPage));
    const int packs = seconds * kPacksPerSecond;
    // Pages are written whole, so a length that ends inside one is cut here, and a shorter stream
    // is filled up first.
    return song.IdleUntil(packs).Bytes().substr(0, packs * kPackBytes);
}

} // namespace demo
