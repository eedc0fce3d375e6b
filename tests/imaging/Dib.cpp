/*
 * Tests the bitmap class in memory, against device bitmaps and resources, and as a stream in an
 * archive. Helpers build a small grey picture, store pictures as strings, open strings as archives
 * and overwrite single header fields. Archive tests compare whole streams byte for byte, and
 * ImageMagick's convert serves as an independent reader and writer.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

namespace
{

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A 3 x 2 picture with the levels 10, 50, 90, 130, 170 and 210, row by row. With the grey palette,
// each index is its own grey level.
CDib GreyRamp()
{
    CDib dib;
    dib.Create(8, 3, 2);
    dib.SetGrayPalette();
    for (int i = 0; i < 6; ++i)
        *dib.GetPixelAddress(i % 3, i / 3) = static_cast<BYTE>(40 * i + 10);
    return dib;
}

std::string Stored(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    // Closing flushes the archive's buffer, so the file has its full length only after this.
    ar.Close();
    std::string bytes(file.GetLength(), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), bytes.size());
    return bytes;
}

std::string Stored(CDib dib)
{
    return Stored([&](CArchive& ar) { dib.Serialize(ar); });
}

struct Reading
{
    explicit Reading(std::string stored) : bytes(std::move(stored)) {}

    // Lets a temporary Reading pass its archive where a reference is needed; both last until the
    // end of the full expression.
    CArchive& Archive() { return ar; }

    // The order of the three members matters: file reads straight from this buffer and ar reads
    // from file, and they are destroyed in reverse.
    std::string bytes;
    CMemFile file{reinterpret_cast<BYTE*>(bytes.data()), bytes.size()};
    CArchive ar{&file, CArchive::load};
};

// Overwrites four bytes, low byte first; the offset must leave room for all four.
std::string Patched(std::string bytes, size_t offset, DWORD value)
{
    std::memcpy(&bytes[offset], &value, sizeof value);
    return bytes;
}

TEST(Dib, LaysOutPaddedRowsInEitherOrder)
{
    CDib dib;
    EXPECT_EQ(dib.GetPixelAddress(0, 0), nullptr);
    ASSERT_TRUE(dib.Create(24, 3, 2));
    // Three pixels take nine bytes, padded to a multiple of four.
    EXPECT_EQ(dib.GetBytesPerLine(), 12);
    // Rows are stored from the bottom up, so the top row comes second: 12 + 3 = 15.
    EXPECT_EQ(dib.GetPixelAddress(1, 0) - dib.GetBits(), 15);
    EXPECT_EQ(dib.GetHeader()->biSizeImage, 24u);
    // A negative height stores the top row first, while the rectangle still has a positive height.
    ASSERT_TRUE(dib.Create(24, 3, -2));
    EXPECT_EQ(dib.GetRect(), CRect(0, 0, 3, 2));
    EXPECT_EQ(dib.GetPixelAddress(1, 0) - dib.GetBits(), 3);
    EXPECT_STREQ(dib.GetRuntimeClass()->m_lpszClassName, "CDib");
}

TEST(Dib, RefusesImpossibleSizes)
{
    // INT_MIN has no positive counterpart, and a row of INT_MAX pixels at 32 bits overflows an
    // int.
    for (const CSize size :
         {CSize(-1, 1), CSize(65536, 65536), CSize(INT_MAX, 1), CSize(1, INT_MIN), CSize(23000, 23000)})
    {
        // Starts with a picture, since a refused Create must leave none.
        CDib dib = GreyRamp();
        EXPECT_FALSE(dib.Create(32, size.cx, size.cy)) << size.cx;
        EXPECT_EQ(dib.GetHeader(), nullptr);
    }
}

TEST(Dib, ReadsPixelsOfEveryDepth)
{
    const struct
    {
        WORD depth;
        // In the 16-bit case, 0x7C00 is red 31 and 0x0022 is green 1 and blue 2; the five-bit
        // values are returned unscaled.
        std::vector<BYTE> row;
        COLORREF first, second;
    } cases[] = {{1, {0x80}, kRed, kBlue},
                 {4, {0x10}, kRed, kBlue},
                 {8, {1, 0}, kRed, kBlue},
                 {16, {0x00, 0x7C, 0x22, 0x00}, RGB(31, 0, 0), RGB(0, 1, 2)},
                 {24, {0, 0, 255, 255, 0, 0}, kRed, kBlue},
                 {32, {0, 0, 255, 9, 255, 0, 0, 9}, kRed, kBlue}};
    for (const auto& [depth, row, first, second] : cases)
    {
        CDib source;
        source.Create(depth, 2, 2);
        // An RGBQUAD begins with blue, so entry 0 is blue and entry 1 is red.
        source.GetColorTable()[0] = {255, 0, 0};
        source.GetColorTable()[1] = {0, 0, 255};
        // Written to the bottom row, which the flip below brings to the top.
        std::ranges::copy(row, source.GetPixelAddress(0, 1));
        // A copy must bring the whole colour table, though biClrUsed is 0.
        CDib dib = source;
        dib.FlipVertical();
        EXPECT_EQ(dib.GetPixel(0, 0), first) << depth;
        EXPECT_EQ(dib.GetPixel(1, 0), second) << depth;
    }
}

TEST(Dib, CopiesOwnTheirRowsAndSurviveSelfAssignment)
{
    BYTE rows[4] = {1, 2, 3};
    const BITMAPINFOHEADER header{sizeof header, 1, 1, 1, 24};
    CDib attached, copied;
    // True makes the picture use the caller's rows, so the later change of rows[0] shows in it;
    // false makes it copy them.
    attached.CreateFromBits(&header, rows, true);
    copied.CreateFromBits(&header, rows, false);
    // Assigning from an attached picture copies its pixels, so this one keeps the old blue value.
    CDib assigned = attached;
    rows[0] = 9;
    assigned = *&assigned;
    EXPECT_EQ(attached.GetPixel(0, 0), RGB(3, 2, 9));
    EXPECT_EQ(copied.GetPixel(0, 0), RGB(3, 2, 1));
    EXPECT_EQ(assigned.GetPixel(0, 0), RGB(3, 2, 1));
    assigned = CDib();
    EXPECT_EQ(assigned.GetWidth(), 0);
}

TEST(Dib, FillsAlphaAndOwnsUpToItOnlyFor8Bits)
{
    // At 8 bits the pixel itself takes the value. At 32 bits only the top byte does, and the
    // result is still false; 24 bits stay untouched.
    const std::tuple<WORD, bool, DWORD> cases[] = {{8, true, 0x00000007}, {24, false, 0}, {32, false, 0x07000000}};
    for (const auto& [depth, result, row] : cases)
    {
        CDib dib;
        dib.Create(depth, 1, 1);
        EXPECT_EQ(dib.SetAlphaChannel(7), result);
        EXPECT_EQ(*reinterpret_cast<DWORD*>(dib.GetBits()), row) << depth;
    }
}

TEST(Dib, TravelsThroughDeviceBitmaps)
{
    // Rows of six bytes, which a DIB pads to eight.
    const WORD rows[] = {1, 2, 3, 4, 5, 6};
    CBitmap bitmap;
    bitmap.CreateBitmap(3, 2, 1, 16, rows);
    CDib dib;
    ASSERT_TRUE(dib.CreateFromBitmap(bitmap));
    // The value 3 is pure blue in the 16-bit layout; the first pixel of the second row would be
    // wrong if the padding were missed.
    EXPECT_EQ(dib.GetPixel(2, 0), RGB(0, 0, 3));
    EXPECT_EQ(dib.GetPixel(0, 1), RGB(0, 0, 4));

    ASSERT_TRUE(GreyRamp().CopyToBitmap(&bitmap));
    ASSERT_TRUE(dib.CreateFromBitmap(bitmap));
    EXPECT_TRUE(test::SamePixels(dib, GreyRamp()));

    EXPECT_FALSE(dib.CreateFromBitmap(nullptr));
    EXPECT_EQ(dib.GetHeader(), nullptr);
}

TEST(Dib, LoadsOnlyWholeResources)
{
    CDib dib;
    ASSERT_TRUE(dib.LoadBitmap(1));
    EXPECT_EQ(dib.GetPixel(0, 0), kBlue);
    EXPECT_EQ(dib.GetPixel(1, 0), kRed);
    // Neither resource holds a whole picture, and a failed load must also drop the one before it.
    for (const UINT id : {2, 3})
    {
        EXPECT_FALSE(dib.LoadBitmap(id));
        EXPECT_EQ(dib.GetHeader(), nullptr);
    }
}

TEST(DibArchive, IsABitmapFile)
{
    const std::string bytes = Stored(GreyRamp());
    ASSERT_EQ(bytes.size(), 1086u);
    // The size 0x43E is 1086 and the pixels start at 0x436 = 1078. The explicit length keeps the
    // zeros in the string.
    EXPECT_EQ(bytes.substr(0, 14), std::string("BM\x3E\x04\0\0\0\0\0\0\x36\x04\0\0", 14));

    const test::TempFolder folder;
    test::WriteBytes(folder / "ramp.bmp", bytes);
    // The raw output is the six grey levels in hex, from 0A for 10 to D2 for 210.
    EXPECT_EQ(folder.Run("convert ramp.bmp -depth 8 gray:-"), "\x0A\x32\x5A\x82\xAA\xD2");
}

TEST(DibArchive, KeepsALongHeaderAndBitFields)
{
    const test::TempFolder folder;
    const std::string original = folder.Run("convert -size 3x2 xc:red -alpha set bmp:-");
    CDib dib;
    // The result is the number of bytes read, here the whole file.
    EXPECT_EQ(dib.ReadFromArchive(Reading(original).Archive()), original.size());
    EXPECT_GT(dib.GetHeader()->biSize, 40u);
    EXPECT_EQ(dib.GetPixel(2, 1), kRed);
    EXPECT_EQ(Stored(dib), original);
}

TEST(DibArchive, LeavesWhatIsNoPictureForTheNextReader)
{
    for (const CString after : {"x", "a text longer than a file header"})
    {
        Reading in(Stored([&](CArchive& ar) {
            ar << DWORD{1};
            GreyRamp().Serialize(ar);
            // An empty picture writes nothing, so its reader meets the text that follows.
            CDib().Serialize(ar);
            ar << after;
        }));
        DWORD number = 0;
        CDib ramp, empty = GreyRamp();
        CString text;
        in.ar >> number;
        ramp.Serialize(in.ar);
        empty.m_bAcceptNonBitmap = true;
        // The result is 1 if there were enough bytes for a 14-byte file header that proved to be
        // none, and 0 if the archive ended before that. Either way the text must still be readable
        // afterwards.
        EXPECT_EQ(empty.ReadFromArchive(in.ar), after.GetLength() > 14 ? 1u : 0u);
        in.ar >> text;
        EXPECT_TRUE(test::SamePixels(ramp, GreyRamp()));
        EXPECT_NE(ramp.GetPalette(), nullptr);
        EXPECT_EQ(empty.GetHeader(), nullptr);
        EXPECT_EQ(text, after);
    }
}

TEST(DibArchive, KeepsRunLengthRowsAsTheyCame)
{
    const test::TempFolder folder;
    const std::string picture = "-size 16x4 xc:red -fill blue -draw 'point 3,1' -type palette";
    const std::string original = folder.Run("convert " + picture + " -compress RLE bmp3:-");
    CDib dib;
    ASSERT_EQ(dib.ReadFromArchive(Reading(original).Archive()), original.size());
    ASSERT_EQ(dib.GetHeader()->biCompression, DWORD{BI_RLE8});

    // The stream declares its own length, and holds exactly that.
    const std::string stored = Stored(dib);
    EXPECT_EQ(stored, original);
    DWORD declared = 0;
    std::memcpy(&declared, &stored[2], sizeof declared);
    EXPECT_EQ(declared, stored.size());
    CDib again;
    EXPECT_EQ(again.ReadFromArchive(Reading(stored).Archive()), stored.size());
    EXPECT_EQ(Stored(again), original);
    // Such rows cannot stand for a picture of 128 MB.
    EXPECT_EQ(again.ReadFromArchive(Reading(Patched(original, 18, 0x02000010)).Archive()), 0u);
    test::WriteBytes(folder / "again.bmp", stored);
    EXPECT_EQ(folder.Run("convert again.bmp -depth 8 rgb:-"), folder.Run("convert " + picture + " -depth 8 rgb:-"));
}

TEST(DibArchive, RefusesDamagedPictures)
{
    const std::string good = Stored(GreyRamp());
    // Offsets 10 and 14 hold the start of the pixels and the header size, 18 and 22 width and
    // height, 28 the depth and 46 the number of colours. The table spans 54 to 1078, so 60 points
    // into it, and 257 is one colour more than 8 bits allow.
    const std::pair<const char*, std::string> cases[] = {
        {"cut rows", good.substr(0, 1085)},          {"cut table", good.substr(0, 100)},
        {"tiny offset", Patched(good, 10, 2)},       {"offset inside the table", Patched(good, 10, 60)},
        {"huge offset", Patched(good, 10, ~0u)},     {"short header", Patched(good, 14, 12)},
        {"huge header", Patched(good, 14, ~0u)},     {"negative width", Patched(good, 18, ~0u)},
        {"huge height", Patched(good, 22, 1 << 28)}, {"odd depth", Patched(good, 28, 7)},
        {"many colours", Patched(good, 46, 257)}};
    for (const auto& [what, bytes] : cases)
    {
        CDib dib = GreyRamp();
        EXPECT_EQ(dib.ReadFromArchive(Reading(bytes).Archive()), 0u) << what;
        EXPECT_EQ(dib.GetHeader(), nullptr) << what;
        dib.m_bThrowOnLoadFailure = true;
        // Needs a new Reading, as the first one is used up. With the flag set, Serialize reports
        // the failure by an exception whose cause is 0.
        EXPECT_EQ(test::CauseThrownBy<CArchiveException>([&] { dib.Serialize(Reading(bytes).Archive()); }), 0) << what;
    }
}

} // namespace
