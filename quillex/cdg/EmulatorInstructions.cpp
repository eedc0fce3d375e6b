// The screen's life and the instruction set, for both emulators.
#include "EmulatorBase.h"

#include "Screen.h"

#include <climits>
#include <cstring>

using namespace CDG;

namespace
{

constexpr DWORD kScanPollInterval = 5;
// More idle packs than this end a run of colour loads.
constexpr int kLongestPauseInRun = 30;
// Tiles for higher channels are not drawn, only noted in m_nFirstChannel.
constexpr int kLastDrawnChannel = 1;
constexpr int kFirstTileRowSymbol = 4;
constexpr int kColoursPerLoad = 8;
// A 4-bit level is only shifted, so the brightest is 240.
constexpr int kLevelScale = 16;

int LowFour(BYTE symbol)
{
    return symbol & 0x0F;
}

int HighTwo(BYTE symbol)
{
    return symbol >> 4 & 0x03;
}

// Command 1 moves the picture right or down, and 2 and 3 move it left or up.
int ShiftOf(BYTE symbol, int tileSize)
{
    const int command = HighTwo(symbol);
    // The result says where a new pixel comes from. Command 1 gives -6 for the width, so pixel 10
    // takes the old pixel 4 and the picture moves right.
    return command == 0 ? 0 : command == 1 ? -tileSize : tileSize;
}

COLORREF ColourOf(BYTE high, BYTE low)
{
    // The two symbols hold the bits rrrrgg and ggbbbb. 0x2D and 0x25 give the levels 11, 6 and 5,
    // and so the colour (176, 96, 80).
    const int red = high >> 2 & 0x0F;
    const int green = (high & 0x03) << 2 | HighTwo(low);
    return RGB(red * kLevelScale, green * kLevelScale, LowFour(low) * kLevelScale);
}

// Moves the elements towards the front by `by`, or towards the back when that is negative.
void ShiftRange(BYTE* first, BYTE* last, int by, bool wrap, BYTE fill)
{
    if (by == 0)
        return;
    const int count = std::abs(by);
    BYTE* const leaving = by > 0 ? first : last - count;
    BYTE* const entering = by > 0 ? last - count : first;
    // Holds one tile height of full rows, the largest move that ScrollPicture makes. `count` must
    // not exceed this.
    BYTE saved[kTileHeight * kScreenWidth];
    // The leaving elements must be saved before the move writes over them.
    std::memcpy(saved, leaving, count);
    // Source and target overlap, which memcpy does not allow.
    std::memmove(by > 0 ? first : first + count, by > 0 ? first + count : first, last - first - count);
    if (wrap)
        std::memcpy(entering, saved, count);
    else
        std::memset(entering, fill, count);
}

} // namespace

CCDGEmulatorBase::CCDGEmulatorBase() = default;

CCDGEmulatorBase::~CCDGEmulatorBase()
{
    DeleteCurrentFrame();
    // The scan works on a member of this object, which must not be destroyed while another thread
    // uses it.
    while (m_scanner.IsBusy())
        ::Sleep(kScanPollInterval);
}

void CCDGEmulatorBase::Init()
{
    m_dibOutput.Free();
    m_dibMask.Free();
    m_bMaskValid = false;
    if (!m_dibScreen.Create(8, kScreenWidth, kScreenHeight))
        AfxThrowMemoryException();
    std::ranges::fill(m_crColorTable, 0);
    m_nBorderColor = m_nPresetColor = m_nScrollOffsetH = m_nScrollOffsetV = 0;
    m_nFirstChannel = -1;
    m_rcModified = ScreenRect();
    // Calls a virtual method, so Init must run from the derived constructor or later. The screen
    // has to exist by now, as the surface is made from it.
    CreateSurface(false);
    SetPixelRect(ScreenRect(), 0);
    // Only owned pictures are given up. A borrowed pointer aims at a member, which lives on. If
    // the frame is owned and also serves as the mask, SetFrame clears both.
    if (m_bOwnFrameMask)
        SetFrameMask(nullptr, false);
    if (m_bOwnFrame)
        SetFrame(nullptr, false);
    m_bClean = true;
}

void CCDGEmulatorBase::Reset()
{
    // The picture still shows the old indexes and colours, so it is dropped, to be rebuilt when
    // next needed. Scroll offsets, border and background colour stay as they are.
    DestroySurface();
    m_dibScreen.SetAlphaChannel(0);
    std::ranges::fill(m_crColorTable, 0);
}

void CCDGEmulatorBase::CountPack(BYTE instruction)
{
    // Reads the idle packs since the last other pack and starts their count again. 30 of them
    // leave a run of loads going, 31 end it.
    if (std::exchange(m_nIdlePacks, 0) > kLongestPauseInRun)
        m_nColorTableRun = 0;
    // The comparison adds 1 or, at INT_MAX, 0, so the count cannot overflow. Anything but a colour
    // load ends the run.
    m_nColorTableRun = IsColourLoad(instruction) ? m_nColorTableRun + (m_nColorTableRun < INT_MAX) : 0;
}

bool CCDGEmulatorBase::ProcessCommand(const CCDGEmulatorPack& pack)
{
    // Idle packs take no lock and call neither BeginPack nor EndPack, and m_bColorTableLoaded
    // keeps its value through them.
    if (pack.m_instruction == kIdle)
    {
        m_nIdlePacks += m_nIdlePacks < INT_MAX;
        return true;
    }
    // Must precede BeginPack, where the DirectDraw emulator decides by the length of the run
    // whether to lock its surface.
    CountPack(pack.m_instruction);

    const qx::ScopedLock lock(m_lock);
    // Cleared for each pack, because EndPack takes it to mean that this very pack made the picture
    // stale.
    m_bColorTableLoaded = false;
    BeginPack(pack);
    const bool known = pack.m_command == kGraphicsCommand && Dispatch(pack);
    // Runs for unknown packs as well, since BeginPack may have locked a surface.
    EndPack();
    return known;
}

bool CCDGEmulatorBase::Dispatch(const CCDGEmulatorPack& pack)
{
    switch (pack.m_instruction)
    {
    case kMemoryPreset:
        Process_PresetMemory(pack);
        return true;
    case kBorderPreset:
        Process_Border(pack);
        return true;
    case kTileBlock:
        Process_WriteFont(pack);
        return true;
    case kTileBlockXor:
        Process_WriteFontXor(pack);
        return true;
    case kScrollPreset:
        Process_ScrollPreset(pack);
        return true;
    case kScrollCopy:
        Process_ScrollCopy(pack);
        return true;
    case kDefineTransparency:
        // Accepted as a known instruction, but it has no effect.
        Process_DefineTransparency(pack);
        return true;
    case kLoadLowColours:
        Process_LoadCLUT07(pack);
        // Sets the flag for EndPack and returns true in one go. For scrolls Process_Scroll sets
        // it.
        return m_bColorTableLoaded = true;
    case kLoadHighColours:
        Process_LoadCLUT8F(pack);
        return m_bColorTableLoaded = true;
    default:
        return false;
    }
}

void CCDGEmulatorBase::Process_PresetMemory(const CCDGEmulatorPack& pack)
{
    const int colour = LowFour(pack.m_data[0]);
    // Discs repeat the instruction in case one is lost; only the first of them draws.
    if (LowFour(pack.m_data[1]) == 0)
    {
        m_nScrollOffsetH = m_nScrollOffsetV = 0;
        SetPixelRect(ScreenRect(), colour);
        // After the fill every pixel is background, so nothing is covered any more.
        ClearMask();
    }
    // What counts as background changes without a pixel drawn: the mask is made anew from the screen, as after a
    // restore, so that the finished frame does not depend on how the screen was reached.
    else if (colour != m_nPresetColor)
        AddToModified(ScreenRect());
    // Set last, because the comparison above needs the previous colour.
    m_nPresetColor = colour;
}

void CCDGEmulatorBase::Process_Border(const CCDGEmulatorPack& pack)
{
    m_nBorderColor = LowFour(pack.m_data[0]);
    // The border is not part of the screen, so no pixel is drawn; this flag has it painted again.
    m_bColorsChanged = true;
}

void CCDGEmulatorBase::Process_WriteFont(const CCDGEmulatorPack& pack)
{
    DrawTile(pack, false);
}

void CCDGEmulatorBase::Process_WriteFontXor(const CCDGEmulatorPack& pack)
{
    DrawTile(pack, true);
}

void CCDGEmulatorBase::DrawTile(const CCDGEmulatorPack& pack, bool exclusiveOr)
{
    // Each symbol gives two bits of the channel, the first the higher ones: 0x10 and 0x20 make
    // channel 6.
    const int channel = HighTwo(pack.m_data[0]) << 2 | HighTwo(pack.m_data[1]);
    // Remembers the first channel other than 0, even one whose tiles are not drawn.
    if (m_nFirstChannel == -1 && channel > 0)
        m_nFirstChannel = channel;
    if (channel > kLastDrawnChannel)
        return;

    const int colours[] = {LowFour(pack.m_data[0]), LowFour(pack.m_data[1])};
    // With 0 the old index drops out and the new colour replaces it. With the full mask both are
    // combined: 5 on the screen and colour 3 give 6.
    const int keptBits = exclusiveOr ? kColourMask : 0;
    const CRect tile = TileRectOf(pack);
    const Plane screen(m_dibScreen);
    BYTE indexes[kTileHeight * kTileWidth];
    BYTE* index = indexes;
    for (int row = 0; row < kTileHeight; ++row)
    {
        const BYTE* old = &screen.At(tile.left, tile.top + row);
        const int bits = pack.m_data[kFirstTileRowSymbol + row];
        // The highest of a symbol's six bits is the leftmost pixel, so 0x20 sets only that one.
        for (int bit = kTileWidth - 1; bit >= 0; --bit)
            *index++ = static_cast<BYTE>((*old++ & keptBits) ^ colours[bits >> bit & 1]);
    }
    // Erasing a covered pixel can leave the widened mask too wide, which only a rebuild of the
    // area puts right. Tiles that erase nothing add no area.
    if (DrawIndexes(tile, indexes))
        AddToModified(tile);
}

void CCDGEmulatorBase::Process_ScrollPreset(const CCDGEmulatorPack& pack)
{
    Process_Scroll(pack, false);
}

void CCDGEmulatorBase::Process_ScrollCopy(const CCDGEmulatorPack& pack)
{
    Process_Scroll(pack, true);
}

void CCDGEmulatorBase::Process_Scroll(const CCDGEmulatorPack& pack, bool copy)
{
    // Taken before the offsets change, since Scrolled needs both the old and the new ones.
    const CSize previousOffsets(m_nScrollOffsetH, m_nScrollOffsetV);
    // The field can hold up to 15, but an offset stays below one tile: at most 5 across and 11
    // down.
    m_nScrollOffsetH = std::min(LowFour(pack.m_data[1]), kTileWidth - 1);
    m_nScrollOffsetV = std::min(LowFour(pack.m_data[2]), kTileHeight - 1);

    const Scroll scroll{{ShiftOf(pack.m_data[1], kTileWidth), ShiftOf(pack.m_data[2], kTileHeight)},
                        copy,
                        static_cast<BYTE>(LowFour(pack.m_data[0]))};
    ScrollPicture(m_dibScreen, scroll);
    // State blobs show the index picture's own colours as lost in a scroll.
    std::fill_n(m_dibScreen.GetColorTable(), kColours, RGBQUAD{});
    // The screen must have moved by now, as Scrolled may read it to complete the picture.
    Scrolled(scroll, previousOffsets);
    // Makes EndPack treat the scroll like a colour load, with a picture that is out of date.
    m_bColorTableLoaded = true;
}

// The picture has 8 bits and the screen's size, so its rows have no padding. They lie bottom row first.
void CCDGEmulatorBase::ScrollPicture(CDib& picture, const Scroll& scroll)
{
    BYTE* const first = picture.GetBits();
    BYTE* const last = first + kScreenWidth * kScreenHeight;
    // With the bottom row first, down the screen means towards the front of the memory, hence the
    // minus. A shift of -12 rows becomes a move of 3600 bytes to the front, and the picture goes
    // down.
    ShiftRange(first, last, -scroll.shift.cy * kScreenWidth, scroll.wrap, scroll.fill);
    // Done row by row, so that what leaves a row on one side comes back in the same row and not in
    // its neighbour.
    for (BYTE* row = first; row < last; row += kScreenWidth)
        ShiftRange(row, row + kScreenWidth, scroll.shift.cx, scroll.wrap, scroll.fill);
}

void CCDGEmulatorBase::Process_LoadCLUT07(const CCDGEmulatorPack& pack)
{
    Process_LoadCLUT(0, pack);
}

void CCDGEmulatorBase::Process_LoadCLUT8F(const CCDGEmulatorPack& pack)
{
    Process_LoadCLUT(kColoursPerLoad, pack);
}

void CCDGEmulatorBase::Process_LoadCLUT(int firstEntry, const CCDGEmulatorPack& pack)
{
    // A load fills eight entries, so the last possible start is 8.
    if (firstEntry < 0 || firstEntry > kColours - kColoursPerLoad)
        return;
    for (int i = 0; i < kColoursPerLoad; ++i)
    {
        const COLORREF colour = ColourOf(pack.m_data[2 * i], pack.m_data[2 * i + 1]);
        m_crColorTable[firstEntry + i] = colour;
        // RGBQUAD stores blue first, whereas a COLORREF has red in its lowest byte.
        m_dibScreen.GetColorTable()[firstEntry + i] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    }
    m_bColorsChanged = true;
}

void CCDGEmulatorBase::Process_DefineTransparency(const CCDGEmulatorPack&) {}

bool CCDGEmulatorBase::SetPixel(int x, int y, int colour, bool)
{
    const BYTE index = colour & kColourMask;
    // A point outside the screen draws nothing and gives false.
    return ScreenRect().PtInRect({x, y}) && DrawIndexes({x, y, x + 1, y + 1}, &index);
}

void CCDGEmulatorBase::SetPixelRect(CRect area, int colour, bool)
{
    // The area is cut to the screen, as FillArea requires. One that lies wholly outside becomes
    // empty.
    FillArea(area & ScreenRect(), colour & kColourMask);
}

void CCDGEmulatorBase::AddToModified(CRect area)
{
    area.NormalizeRect();
    // The union expects ordered edges. An empty rectangle adds nothing to it, so the first area
    // after ClearModified is taken as it is.
    m_rcModified.NormalizeRect();
    m_rcModified |= area;
}

void CCDGEmulatorBase::InitPixelInfo()
{
    // The same layout as a COLORREF, red lowest, so by default a colour's lower 24 bits pass
    // through GetPixelFromColor unchanged.
    std::ranges::copy(std::initializer_list<PixelInfo>{{8, 0}, {8, 8}, {8, 16}}, m_pixelInfo);
    m_bPixelInfoInitialized = true;
}

DWORD CCDGEmulatorBase::GetPixelFromColor(DWORD colour)
{
    // An override may be unable to tell the layout yet and leave the flag clear.
    if (!m_bPixelInfoInitialized)
        InitPixelInfo();
    DWORD pixel = 0;
    for (const auto& [bits, shift] : m_pixelInfo)
    {
        // Scales the 8-bit level to the channel's width and puts it in place. With 5 bits at shift
        // 11, 255 becomes 31 and then 0xF800. The 64-bit type keeps wide channels from
        // overflowing.
        pixel |= static_cast<DWORD>(ULONGLONG{LOBYTE(colour)} << bits >> CHAR_BIT << shift);
        colour >>= CHAR_BIT;
    }
    return pixel;
}

void CCDGEmulatorBase::RecalcPixelColors()
{
    // The table is a copy in the picture's format, so it must be made again after the colours or
    // the pixel layout change.
    std::ranges::transform(m_crColorTable, m_dwPixelColors,
                           [this](COLORREF colour) { return GetPixelFromColor(colour); });
}

DWORD CCDGEmulatorBase::GetBorderPixel()
{
    // Converted from the colour table at each call, so it is right even while m_dwPixelColors
    // still holds the colours before a load.
    return GetPixelFromColor(m_crColorTable[m_nBorderColor & kColourMask]);
}
