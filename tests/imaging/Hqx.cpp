/*
 * Tests the enlargement by factors of 2, 3 and 4 and the table of colours it relies on. The table
 * turns each 24-bit colour into brightness and two hue values and can be published as a named file
 * mapping, which these tests open, prepare beforehand or read from a second process. The enlarged
 * pictures are compared with the output of FFmpeg's filter of the same kind, byte by byte from the
 * top row down.
 */
#include <quillex/imaging/DibHqx.h>
#include <support/Support.h>

#include <random>

namespace
{

constexpr char kMappingName[] = "TallowinTable1FileMappingObject";
// One entry of 4 bytes for each of the 2^24 colours.
constexpr DWORD kTableSize = 0x4000000;
using View = qx::Unique<void*, ::UnmapViewOfFile>;

// The picture must have 32 bits per pixel. The reference allows writing even though the picture is
// const.
DWORD& PixelAt(const CDib& picture, int x, int y)
{
    return *reinterpret_cast<DWORD*>(picture.GetPixelAddress(x, y));
}

std::string RowsFromTop(const CDib& picture)
{
    std::string bytes;
    // Asking for the address of each row gives the same bytes whether the picture is stored
    // upright or top down.
    for (int y = 0; y < picture.GetHeight(); ++y)
        bytes.append(reinterpret_cast<const char*>(picture.GetPixelAddress(0, y)), picture.GetWidth() * 4);
    return bytes;
}

// Colours of which each is like some of the others, in brightness or in hue, and no pair is close to a threshold.
// Plain patches and two-colour bands, whose windows recur, lie between. There is no white, whose entry FFmpeg fills.
CDib Noise(int width, int height)
{
    const DWORD colours[] = {0x3C3C3C, 0x5F5F5F, 0x828282, 0xA5A5A5, 0x5F5F67, 0x5F5F73, 0x8A8282, 0x968282};
    // A fixed seed makes the same picture in each run.
    std::mt19937 random(1);
    CDib picture;
    picture.Create(32, width, height);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < width; ++x)
        {
            const DWORD colour = colours[random() % std::size(colours)], alpha = random() << 24;
            // In each 32 rows, the first 5 carry patches 7 pixels wide that repeat every 16
            // columns and move by one from block to block. The last 5 rows are replaced below by
            // the two-colour band.
            PixelAt(picture, x, y) = y % 32 < 5 && (x + y / 32) % 16 < 7 ? 0x80102030 : colour | alpha;
            if (y % 32 >= 27)
                PixelAt(picture, x, y) = random() % 2 ? 0xFFFF00 : 0;
        }
    return picture;
}

DWORD ExitCodeOf(const char* program)
{
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION started{};
    ::CreateProcessA(test::BesideProgram(program), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &started);
    const qx::UniqueHandle process(started.hProcess), thread(started.hThread);
    // This value remains if the program does not start, and is also reported if it outlasts the
    // deadline, so neither case looks like success.
    DWORD code = STILL_ACTIVE;
    ::WaitForSingleObject(process.Get(), test::kDeadline);
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

} // namespace

TEST(HqxTable, IsPublishedUntilCleanUp)
{
    hqxInit(true);
    {
        // Both handles must be closed before the clean-up, since a mapping keeps its name as long
        // as any handle or view of it is open.
        const qx::UniqueHandle mapping(::OpenFileMappingA(FILE_MAP_READ, FALSE, kMappingName));
        const View view(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, kTableSize));
        ASSERT_TRUE(view);
        const auto* table = static_cast<const DWORD*>(view.Get());
        EXPECT_EQ(table[0], 0x008080u);
        EXPECT_EQ(table[0xFF0000], 0x4C55FFu);
        EXPECT_EQ(table[0xFFFFFF], 0u);
        // The step meets every grey, where the rounding of doubles shows.
        for (DWORD colour = 0; colour < 0xFFFFFF; colour += 0x010101 / 241)
        {
            // 0x010101 is 241 * 273, so with a step of 273 every 241st colour is a grey.
            const int r = colour >> 16, g = colour >> 8 & 255, b = colour & 255;
            // The conversion to int cuts towards zero before 128 is added: for red, u is -43.1,
            // which becomes -43 and then 85, the 0x55 expected above.
            const int y = 0.299 * r + 0.587 * g + 0.114 * b, u = -0.169 * r - 0.331 * g + 0.5 * b;
            const int v = 0.5 * r - 0.419 * g - 0.081 * b;
            ASSERT_EQ(table[colour], DWORD(y << 16 | (u + 128) << 8 | (v + 128))) << std::hex << colour;
        }
    }
    // The other process has to look while the table is still published.
    EXPECT_EQ(ExitCodeOf("hqx_reader.exe"), 0u);
    hqxCleanUp();
    EXPECT_FALSE(qx::UniqueHandle(::OpenFileMappingA(FILE_MAP_READ, FALSE, kMappingName)));
}

TEST(HqxTable, IsCopiedFromAnExistingMappingWhichIsNotKept)
{
    CDib dot, enlarged;
    dot.Create(32, 3, 3);
    PixelAt(dot, 1, 1) = 0xF0;
    {
        // A new mapping is filled with zeros. It exists before the library starts, which then
        // takes this table instead of computing its own.
        const qx::UniqueHandle zeros(
            ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kTableSize, kMappingName));
        hqxInit(true);
        Dib32HQX(2, dot, enlarged);
        EXPECT_EQ(PixelAt(enlarged, 2, 2), 0xF0u / 2) << "with that table all colours are alike";
    }
    // The name has vanished with the handle of this test, so the library holds none.
    EXPECT_FALSE(qx::UniqueHandle(::OpenFileMappingA(FILE_MAP_READ, FALSE, kMappingName)));
    // Replaces the copied zeros by a computed table, and the same dot now comes out stronger.
    hqxInit(false);
    Dib32HQX(2, dot, enlarged);
    EXPECT_EQ(PixelAt(enlarged, 2, 2), 0xF0u * 14 / 16);
}

TEST(Hqx, EqualsFFmpegPixelForPixel)
{
    const test::TempFolder folder;
    // The negative height gives a source stored top down, and the pictures one pixel wide or high
    // consist of borders only.
    for (const auto& [factor, width, height] :
         {std::tuple{2, 256, 256}, {3, 256, -256}, {4, 256, 256}, {2, 1, 9}, {3, 9, 1}})
    {
        const CDib source = Noise(width, height);
        test::WriteBytes(folder / "in", RowsFromTop(source));
        CString command;
        command.Format("ffmpeg -f rawvideo -pix_fmt bgra -s %dx%d -i in -vf hqx=%d -f rawvideo -pix_fmt bgra -", width,
                       source.GetHeight(), factor);
        CDib target;
        Dib32HQX(factor, source, target);
        EXPECT_EQ(target.GetRect().Size(), CSize(width * factor, source.GetHeight() * factor));
        EXPECT_TRUE(RowsFromTop(target) == folder.Run(command.GetString())) << command.GetString();
    }
}

TEST(Hqx, ReusesAFittingTargetAndEnlargesInPlace)
{
    CDib source = Noise(12, 9), target;
    std::vector<DWORD> memory(24 * 18);
    // Twice 12 x 9 in 32 bits is exactly this size, so the target can keep the memory it was
    // given.
    const BITMAPINFOHEADER topDown{sizeof topDown, 24, -18, 1, 32};
    target.CreateFromBits(&topDown, memory.data(), true);
    Dib32HQX(2, source, target);
    EXPECT_EQ(static_cast<void*>(target.GetBits()), memory.data());
    // The source is overwritten by its own enlargement, which requires that its pixels be read
    // first.
    Dib32HQX(2, source, source);
    EXPECT_EQ(RowsFromTop(source), RowsFromTop(target));
}

TEST(Hqx, ScalesColourAndAlphaAsAPair)
{
    const CDib source = Noise(11, 9);
    CDib colour, alpha, expected, target, targetAlpha, combined;
    source.SplitRGBA(colour, &alpha);
    Dib32HQX(3, source, expected);

    DibHQX(3, colour, target, &alpha, &targetAlpha);
    EXPECT_EQ(target.GetBitCount(), 24);
    combined.CreateRGBA(target, &targetAlpha);
    EXPECT_EQ(RowsFromTop(combined), RowsFromTop(expected));

    // Without an alpha picture the colours come out as before and the alpha target is filled with
    // 255.
    DibHQX(3, colour, colour, nullptr, &targetAlpha);
    EXPECT_TRUE(test::SamePixels(colour, expected));
    EXPECT_EQ(*targetAlpha.GetPixelAddress(20, 20), 255);
}

TEST(Hqx, LeavesTargetsEmptyForWhatItCannotEnlarge)
{
    const CDib good = Noise(4, 4), empty;
    CDib narrow;
    narrow.Create(8, 64, 64);
    for (const auto& [factor, source] : {std::pair<int, const CDib*>{2, &empty}, {2, &narrow}, {1, &good}, {5, &good}})
    {
        // Starts with a picture, so that an untouched target would be noticed.
        CDib target = good;
        Dib32HQX(factor, *source, target);
        EXPECT_FALSE(target.GetHeader());
    }
    CDib target = good, alpha = narrow;
    DibHQX(2, empty, target, nullptr, &alpha);
    EXPECT_FALSE(target.GetHeader() || alpha.GetHeader());

    // Unlike Dib32HQX, DibHQX accepts other depths and looks the colours up: all pixels have index
    // 0, whose entry is blue 1, green 2, red 3.
    narrow.Create(1, 64, 64);
    narrow.GetColorTable()[0] = {1, 2, 3};
    DibHQX(2, narrow, target);
    EXPECT_EQ(test::CountPixels(target, RGB(3, 2, 1)), 128 * 128);
}
