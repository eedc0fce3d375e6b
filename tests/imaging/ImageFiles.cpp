/*
 * Tests loading pictures from files and memory, saving them as PNG and JPEG, and the conversion to
 * and from CWinBmp. Known pixels are computed by a formula, written as raw bytes and encoded by
 * ImageMagick, and what the library loads is compared with the same formula again; rarer forms are
 * put together byte by byte. The fixture writes the raw files into a temporary folder before each
 * test, and its commands and loads work on files there. Other tests shorten or damage valid files
 * and expect a refusal that leaves the picture unchanged, or at least no overrun.
 */
#include <quillex/imaging/AnyPicDecoder.h>
#include <quillex/imaging/ImageFiles.h>
#include <support/Support.h>

#include <random>

using namespace std::string_literals;

namespace
{

// Odd, so that rows need padding.
constexpr int kWidth = 21, kHeight = 10;

// What is encoded: raw files of red, green, blue and alpha bytes.
enum Content
{
    kColours,
    kTranslucent,
    kFewColours,
    kGreys,
    kBlackAndWhite,
    // Bounds the loop that writes the raw files, so it has to stay last. The numbers are also part
    // of the names of those files.
    kContentCount
};

std::array<BYTE, 4> PixelOf(int content, int x, int y)
{
    // The highest grey is 20 * 7 + 9 * 11 = 239, so nothing wraps. Patches are 6 x 4 pixels and
    // numbered 0 to 11: at (20, 9) it is 3 + 2 * 4 = 11.
    const BYTE grey = x * 7 + y * 11, mono = x > 2 * y ? 255 : 0, patch = x / 6 + y / 4 * 4;
    if (content == kFewColours)
        return {BYTE(patch * 17), BYTE(255 - patch * 17), BYTE(patch % 2 * 255), 255};
    if (content == kGreys || content == kBlackAndWhite)
        return content == kGreys ? std::array<BYTE, 4>{grey, grey, grey, 255}
                                 : std::array<BYTE, 4>{mono, mono, mono, 255};
    // Translucent alpha runs from 5 to 245, so no pixel is fully clear or fully opaque. Red keeps
    // its level for three columns, which gives run-length packing something to do.
    return {BYTE(x / 3 * 12), BYTE(y * 9), BYTE(200 - y * 4), BYTE(content == kTranslucent ? 5 + x * 12 : 255)};
}

std::string RawBytes(int content)
{
    // Four bytes per pixel without padding, 840 in all, in the order that ImageMagick's rgba
    // format reads.
    std::string bytes;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (const BYTE level : PixelOf(content, x, y))
                bytes += level;
    return bytes;
}

// The largest difference of any level. Without an alpha picture only the colours count.
int Deviation(const CDib& colour, const CDib* alpha, int content)
{
    // A wrong size exceeds every tolerance, and the loops below never read outside a picture.
    if (colour.GetRect() != CRect(0, 0, kWidth, kHeight) || (alpha && alpha->GetRect() != colour.GetRect()))
        return INT_MAX;
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const auto [r, g, b, a] = PixelOf(content, x, y);
            const COLORREF pixel = colour.GetPixel(x, y);
            worst = std::max({worst, std::abs(GetRValue(pixel) - r), std::abs(GetGValue(pixel) - g),
                              std::abs(GetBValue(pixel) - b), alpha ? std::abs(*alpha->GetPixelAddress(x, y) - a) : 0});
        }
    return worst;
}

struct Sample
{
    Content content;
    // ImageMagick's options and output format.
    const char* recipe;
    // The depth that loading from memory gives. With 8 the palette is kept and no alpha picture is
    // made; loading from a file gives 24 bits for the same data.
    int bitsFromMemory;
    // How far any level may be off, for formats that lose something. With five bits per colour,
    // for example, levels are 8 apart.
    int tolerance = 0;
};

// Encoded finds the file of a sample by its position here, so it must be given a reference to an
// element of this array and not a copy.
const Sample kSamples[] = {
    {kColours, "-type TrueColor BMP3", 24},
    {kColours, "-type TrueColor BMP2", 24},
    {kColours, "-type TrueColor -define bmp:subtype=RGB565 BMP", 24, 8},
    {kTranslucent, "BMP", 24},
    {kFewColours, "-type Palette -compress None BMP3", 8},
    {kFewColours, "-type Palette BMP2", 8},
    {kFewColours, "-type Palette -compress RLE BMP3", 8},
    {kBlackAndWhite, "-type Bilevel BMP3", 8},
    {kColours, "-type TrueColor -orient TopLeft TGA", 24},
    {kTranslucent, "-flip -orient BottomLeft -compress RLE TGA", 24},
    {kFewColours, "-type Palette -orient TopLeft -compress RLE TGA", 8},
    {kGreys, "-type Grayscale -orient TopLeft TGA", 8},
    {kColours, "-type TrueColor -compress LZW -define tiff:endian=msb TIFF", 24},
    {kTranslucent, "-compress Zip -define tiff:tile-geometry=16x16 TIFF", 24},
    {kFewColours, "-type Palette TIFF", 8},
    {kGreys, "-type Grayscale -depth 16 TIFF", 8, 1},
    {kBlackAndWhite, "-type Bilevel -compress Group4 TIFF", 8},
    {kColours, "PNG24", 24},
    {kTranslucent, "-interlace PNG PNG64", 24},
    {kFewColours, "-define png:bit-depth=4 -define png:color-type=3 PNG", 8},
    {kGreys, "-define png:color-type=4 PNG", 24},
    {kBlackAndWhite, "-type Bilevel PNG", 8},
    {kColours, "-type TrueColor PCX", 24},
    {kTranslucent, "PCX", 24},
    {kFewColours, "-type Palette PCX", 8},
    {kGreys, "PGM", 8},
    {kGreys, "-compress None PGM", 8},
    {kGreys, "-depth 16 PGM", 8},
    {kColours, "-quality 98 JPEG", 24, 6},
    {kColours, "-quality 98 -colorspace CMYK -interlace JPEG JPEG", 24, 6},
    {kGreys, "-quality 98 -type Grayscale JPEG", 8, 4},
    {kColours, "-type TrueColor PICT", 24},
    {kTranslucent, "PICT", 24},
    {kFewColours, "-type Palette PICT", 8},
    {kColours, "-type TrueColor -quality 98 -compress JPEG PICT", 24, 6},
    {kColours, "-define webp:lossless=true WEBP", 24},
};

bool Loads(const std::string& bytes, CDib& colour, CDib* alpha = nullptr)
{
    // A block of the exact size, so that the heap check sees any overrun.
    const std::vector<char> block(bytes.begin(), bytes.end());
    return LoadDibFromMem(&colour, alpha, block.data(), block.size());
}

// Joins the bytes of the values as they lie in memory, lowest byte first and with no padding
// between them. The type of each argument decides its width, so a plain 0 takes four bytes and
// WORD{} two.
template <class... Values>
std::string Packed(const Values&... values)
{
    return (std::string(reinterpret_cast<const char*>(&values), sizeof values) + ...);
}

// One digit per pixel and a blank after each row, from the top. The picture must have 8 bits per
// pixel and indices below 10 to be readable.
std::string IndicesOf(const CDib& picture)
{
    std::string digits;
    for (int y = 0; y < picture.GetHeight(); ++y, digits += ' ')
        for (int x = 0; x < picture.GetWidth(); ++x)
            digits += '0' + *picture.GetPixelAddress(x, y);
    return digits;
}

// Gives each test its own folder with the raw files. LoadsAs fills m_colour and m_alpha, and since
// a failed load leaves them alone, a test can check afterwards that the former picture is still
// there.
class ImageFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int content = 0; content < kContentCount; ++content)
            test::WriteBytes(m_folder / ("raw" + std::to_string(content)).c_str(), RawBytes(content));
    }

    static std::string Command(Content content, const std::string& recipe, const std::string& file)
    {
        // The size repeats kWidth and kHeight and must change with them. The recipe has to end in
        // a format name, because the colon and the file name follow it directly: "BMP3:out".
        return "convert -limit thread 1 -size 21x10 -depth 8 rgba:raw" + std::to_string(content) +
               (content == kTranslucent ? " " : " -alpha off ") + recipe + ':' + file;
    }

    std::string Encode(Content content, const std::string& recipe) const
    {
        // The file is written anew by each call and its bytes come back as the output of cat.
        return m_folder.Run(Command(content, recipe, "out") + " && cat out");
    }

    // All are made at once, which saves most of the time.
    const std::string& Encoded(const Sample& sample) const
    {
        // Runs once, on the first call, in the folder of the test that happens to make it. The
        // bytes are kept in memory, so later tests do not need that folder.
        static const std::vector<std::string> files = [this] {
            // A neutral start for the chain of commands. If one of them fails, the rest are
            // skipped and their files are missing.
            std::string script = "true";
            for (size_t i = 0; i < std::size(kSamples); ++i)
                script += " && " + Command(kSamples[i].content, kSamples[i].recipe, std::to_string(i));
            m_folder.Run(script);
            std::vector<std::string> made;
            for (size_t i = 0; i < std::size(kSamples); ++i)
                made.push_back(test::ReadBytes(m_folder / std::to_string(i).c_str()));
            return made;
        }();
        return files[&sample - kSamples];
    }

    bool LoadsAs(const char* name, const std::string& bytes)
    {
        // The name matters as well as the bytes, because metafiles are recognised by their
        // extension.
        test::WriteBytes(m_folder / name, bytes);
        return LoadDibFromFile(&m_colour, &m_alpha, m_folder / name);
    }

    test::TempFolder m_folder;
    CDib m_colour, m_alpha;
};

// Red in the top-left quarter of 40 x 20.
void DrawQuarter(HDC dc)
{
    const qx::UniqueGdi<HBRUSH> red(::CreateSolidBrush(RGB(255, 0, 0)));
    // Declared after the brush, so that the old brush is selected again before this one is
    // deleted.
    const qx::ScopedSelect selection(dc, red.Get());
    ::PatBlt(dc, 0, 0, 20, 10, PATCOPY);
}

} // namespace

TEST_F(ImageFiles, EveryFormatLoadsUprightWithItsPixels)
{
    for (const Sample& sample : kSamples)
    {
        SCOPED_TRACE(sample.recipe);
        // The name has no extension, so the format must be found in the data.
        EXPECT_TRUE(LoadsAs("picture", Encoded(sample)));
        EXPECT_EQ(m_colour.GetBitCount(), 24);
        EXPECT_LE(Deviation(m_colour, &m_alpha, sample.content), sample.tolerance);

        CDib colour, alpha;
        EXPECT_TRUE(Loads(Encoded(sample), colour, &alpha));
        EXPECT_EQ(colour.GetBitCount(), sample.bitsFromMemory);
        // An 8-bit result comes without alpha, which shows as a picture of 0 bits.
        EXPECT_EQ(alpha.GetBitCount(), sample.bitsFromMemory == 8 ? 0 : 8);
        EXPECT_TRUE(test::SamePixels(colour, m_colour));
    }
}

// ImageMagick writes a Targa file's rows top first whatever origin it records in the descriptor, and reads them back in
// that order, so its own conversion to PNG shows a bottom-left file upside down. FFmpeg places the rows and pixels as
// the origin bits say: its picture of the file is the twin.
TEST_F(ImageFiles, TargaPicturesLoadFromEveryOrigin)
{
    constexpr size_t kDescriptor = 17;
    // Bit 0x20 of the descriptor means that the top row comes first, and 0x10 that the rightmost
    // pixel does.
    constexpr char kOriginBits = 0x30;
    const std::pair<const char*, char> origins[] = {
        {"BottomLeft", 0}, {"TopLeft", 0x20}, {"TopRight", 0x30}, {"BottomRight", 0x10}};
    const std::pair<Content, const char*> forms[] = {
        {kColours, "-type TrueColor"}, {kTranslucent, "-compress RLE"}, {kFewColours, "-type Palette -compress RLE"}};
    for (const auto& [origin, descriptor] : origins)
        for (const auto& [content, form] : forms)
        {
            SCOPED_TRACE(origin + " "s + form);
            const std::string file =
                m_folder.Run(Command(content, form + " -orient "s + origin + " TGA", "a.tga") +
                             " && ffmpeg -loglevel error -y -i a.tga -pix_fmt rgba twin.png && cat a.tga");
            // The descriptor is read next, so the file must at least reach that far.
            ASSERT_GT(file.size(), kDescriptor);
            // Makes sure that the encoder recorded the wanted origin; otherwise the twelve files
            // would not cover all four.
            EXPECT_EQ(file[kDescriptor] & kOriginBits, descriptor);
            CDib twin, twinAlpha;
            ASSERT_TRUE(LoadDibFromFile(&twin, &twinAlpha, m_folder / "twin.png"));
            ASSERT_TRUE(LoadDibFromFile(&m_colour, &m_alpha, m_folder / "a.tga"));
            EXPECT_TRUE(test::SamePixels(m_colour, twin));
            EXPECT_TRUE(test::SamePixels(m_alpha, twinAlpha));
            // A palette stays one from memory.
            CDib fromMemory;
            EXPECT_TRUE(Loads(file, fromMemory));
            EXPECT_TRUE(test::SamePixels(fromMemory, twin));
        }
}

TEST_F(ImageFiles, CutOffDataFailsAndDamagedDataDoesNoHarm)
{
    // The same damage is done in each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (const Sample& sample : kSamples)
    {
        const std::string& whole = Encoded(sample);
        for (const size_t size : {size_t{0}, size_t{3}, size_t{19}, whole.size() / 3, whole.size() / 2})
            EXPECT_FALSE(Loads(whole.substr(0, size), m_colour)) << sample.recipe << ", " << size << " bytes";
        for (int round = 0; round < 20; ++round)
        {
            std::string damaged = whole;
            // The remainder is taken before the shift, so exactly one bit of a random byte is
            // flipped.
            for (int hit = 0; hit < 3; ++hit)
                damaged[random() % damaged.size()] ^= 1 << random() % 8;
            // The result does not matter, since some damage still leaves a readable picture. Only
            // a crash or an overrun of the block counts.
            Loads(damaged, m_colour);
        }
    }
}

TEST_F(ImageFiles, RefusesOtherDataAndKeepsThePicture)
{
    const std::string tiff = Encode(kColours, "TIFF");
    // The header has seven fields of 4 bytes and one of 2, thus 30, where the PostScript text
    // starts. Its 4 bytes are followed by the TIFF at 34, the offset that loads below.
    const auto eps = [&](DWORD offset) {
        return Packed(0xC6D3D0C5, 30, 4, 0, 0, offset, DWORD(tiff.size()), WORD{0xFFFF}) + "%!PS" + tiff;
    };
    ASSERT_TRUE(Loads(eps(34), m_colour));
    // Each of these breaks one rule: an unsupported format, sound instead of a picture, an offset
    // that wraps when the length is added, far more pixels than data, a highest level of 0, and a
    // height that cannot be negated.
    for (const std::string& bytes : {Encode(kColours, "GIF"), "RIFF\x24\0\0\0WAVEfmt "s + std::string(32, '\0'),
                                     eps(0xFFFFFFF0), "P5 60000 60000 255 x"s, "P2 1 1 0 0"s,
                                     "BM" + Packed(0, 0, 54, BITMAPINFOHEADER{40, 0x10000, LONG_MIN, 1, 32})})
        EXPECT_FALSE(Loads(bytes, m_colour)) << bytes.substr(0, 2);
    EXPECT_FALSE(LoadDibFromFile(&m_colour, nullptr, m_folder / "missing.png"));
    EXPECT_FALSE(LoadDibFromMem(&m_colour, nullptr, tiff.data(), -1));
    // The picture from the one successful load has outlived all the refusals.
    EXPECT_EQ(Deviation(m_colour, nullptr, kColours), 0);
}

TEST_F(ImageFiles, AlphaIsKeptFromAPaletteAndDroppedFromWebp)
{
    ASSERT_TRUE(LoadsAs("a.png", Encode(kBlackAndWhite, "-transparent black PNG8")));
    // At (0, 5) x is not above 2 * y, so the pixel is black and clear; at (20, 5) it is white, as
    // 20 > 10.
    EXPECT_EQ(*m_alpha.GetPixelAddress(0, 5), 0);
    EXPECT_EQ(*m_alpha.GetPixelAddress(20, 5), 255);
    ASSERT_TRUE(LoadsAs("a.webp", Encode(kTranslucent, "-define webp:lossless=true WEBP")));
    // The two contents have equal colours and differ in alpha alone, so no deviation means that
    // the alpha is 255 throughout.
    EXPECT_EQ(Deviation(m_colour, &m_alpha, kColours), 0);
}

// Forms that ImageMagick does not write.
TEST_F(ImageFiles, ReadsRarerPackings)
{
    // The last column is 3 and the last row 1, so the picture is 4 x 2. Each row has two planes of
    // one byte: 0x50 and 0x30 make the pixels 0, 1, 2, 3. The run 0xC2 0x30 supplies the second
    // plane of the first row and the first plane of the second.
    std::string pcx = Packed(BYTE{10}, BYTE{5}, BYTE{1}, BYTE{1}, 0, WORD{3}, WORD{1});
    pcx.resize(65);
    pcx += Packed(BYTE{2}, WORD{1});
    pcx.resize(128);
    const std::string pictFrame = "\0\0\0\0\0\2\0\4"s;
    // The rows of the bitmap start at the bottom. A run of three from 0x12 gives 1, 2, 1, and the
    // literal adds 3, 4, 5. After the end of that row, the move goes two columns right and one row
    // up, which puts 6 and 7 in the top row and leaves the middle one at 0.
    const std::pair<std::string, const char*> cases[] = {
        // 4-bit runs: a run, a literal, a move and the end.
        {"BM" + Packed(0, 0, 58, BITMAPINFOHEADER{40, 6, 3, 1, 4, BI_RLE4, 0, 0, 0, 1}, 0) +
             "\3\x12\0\3\x34\x50\0\0\0\2\2\1\2\x67\0\1"s,
         "006700 000000 121345 "},
        // Two planes of one bit, with a run across the rows.
        {pcx + "\x50\xC2\x30\x80", "0123 2011 "},
        {"P2 # size\n2 1\n# levels\n255 3\t4", "34 "},
        // Version 1, with a plain bitmap.
        {std::string(514, '\0') + pictFrame + "\x11\1\1\0\x0A"s + pictFrame + "\x90\0\2"s + pictFrame + pictFrame +
             pictFrame + "\0\0\x80\0\x30\0\xFF"s,
         "1000 0011 "}};
    for (const auto& [bytes, indices] : cases)
    {
        EXPECT_TRUE(Loads(bytes, m_colour));
        EXPECT_EQ(IndicesOf(m_colour), indices);
    }
}

TEST_F(ImageFiles, PutsPictBandsTogetherAndRefusesDrawing)
{
    // Top, left, bottom and right, two bytes each with the high one first: the frame has three
    // rows of two pixels, and the bands fill the first and the last.
    const std::string frame = "\0\0\0\0\0\3\0\2"s, row = "\0\0\0\0\0\1\0\2"s, lastRow = "\0\2\0\0\0\3\0\2"s;
    const auto band = [](const std::string& area, const char* bits) {
        // The bits are a single byte per row, and the added zero fills the row up to the two bytes
        // it declares.
        return "\0\x90\0\2"s + area + area + area + "\0\0"s + bits + '\0';
    };
    const std::string bands =
        std::string(514, '\0') + frame + "\0\x11\2\xFF"s + band(row, "\x80") + band(lastRow, "\x40");
    ASSERT_TRUE(Loads(bands + "\0\xFF"s, m_colour));
    // A set bit is black: each band has one white pixel, and the middle row, which no band covers,
    // has two.
    EXPECT_EQ(test::CountPixels(m_colour, RGB(255, 255, 255)), 4);
    EXPECT_EQ(m_colour.GetPixel(0, 0) | m_colour.GetPixel(1, 2), 0u);
    // The same bands are refused once an instruction that draws a shape follows them, so no
    // incomplete picture is returned.
    EXPECT_FALSE(Loads(bands + "\0\x31"s + frame + "\0\xFF"s, m_colour));
}

TEST_F(ImageFiles, PlaysMetafilesKnownByTheirLastExtension)
{
    const HDC classic = ::CreateMetaFileA(m_folder / "plain");
    ::SetWindowExtEx(classic, 40, 20, nullptr);
    DrawQuarter(classic);
    ::DeleteMetaFile(::CloseMetaFile(classic));
    // The white area drawn first gives the picture its extent; the red quarter alone would make it
    // smaller.
    const HDC enhanced = ::CreateEnhMetaFileA(nullptr, m_folder / "enhanced", nullptr, nullptr);
    ::PatBlt(enhanced, 0, 0, 41, 21, WHITENESS);
    DrawQuarter(enhanced);
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(enhanced));

    const std::string wmf = test::ReadBytes(m_folder / "plain");
    // The added header gives 40 x 20 units at 48 to the inch, which at 96 pixels per inch is 80 x
    // 40, hence the scale of 2.
    const std::string placed = Packed(0x9AC6CDD7, WORD{}, 0, WORD{40}, WORD{20}, WORD{48}, 0, WORD{}) + wmf;
    for (const auto& [name, bytes, scale] :
         {std::tuple{"a.wmf", wmf, 1}, {"b.png.WMF", placed, 2}, {"c.Emf", test::ReadBytes(m_folder / "enhanced"), 1}})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadsAs(name, bytes));
        EXPECT_NEAR(m_colour.GetWidth(), 40 * scale, 1);
        EXPECT_NEAR(m_colour.GetHeight(), 20 * scale, 1);
        // Two units left and right of the edge at column 20, so that rounding by a pixel does no
        // harm.
        EXPECT_EQ(m_colour.GetPixel(18 * scale, 8 * scale), RGB(255, 0, 0));
        EXPECT_EQ(m_colour.GetPixel(22 * scale, 8 * scale), RGB(255, 255, 255));
        EXPECT_EQ(*m_alpha.GetPixelAddress(1, 1), 255);
        EXPECT_FALSE(LoadsAs(name, bytes.substr(0, bytes.size() - 10)));
    }

    const std::string png = Encode(kColours, "PNG");
    ::CreateDirectoryA(m_folder / "a.emf", nullptr);
    // Neither the dot in the folder's name nor the first extension counts, only the last one of
    // the file.
    EXPECT_TRUE(LoadsAs("a.emf\\b.wmf.png", png));
    // Under a metafile's extension the data is not tried as any other format.
    EXPECT_FALSE(LoadsAs("d.emf", png));
}

// GDI would look such indices up, or clear them, past the end of its object table, or fail to make the points of a
// curve that is taller than any picture.
TEST_F(ImageFiles, RefusesMetafilesThatNameObjectsBeyondTheirTableOrDrawHugeCurves)
{
    const HDC classic = ::CreateMetaFileA(m_folder / "plain");
    ::SetWindowExtEx(classic, 40, 20, nullptr);
    DrawQuarter(classic);
    ::DeleteMetaFile(::CloseMetaFile(classic));
    const HDC enhanced = ::CreateEnhMetaFileA(nullptr, m_folder / "enhanced", nullptr, nullptr);
    ::PatBlt(enhanced, 0, 0, 41, 21, WHITENESS);
    DrawQuarter(enhanced);
    ::Ellipse(enhanced, 5, 5, 30, 15);
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(enhanced));
    const std::string wmf = test::ReadBytes(m_folder / "plain"), emf = test::ReadBytes(m_folder / "enhanced");

    // The start of a record of three words and an index, and of an enhanced one.
    const auto classicRecord = [](WORD function) { return Packed(DWORD{4}, function); };
    const auto enhancedRecord = [](DWORD type, DWORD size = 12) { return Packed(type, size); };
    // Each record's field at that offset is damaged.
    const std::tuple<const char*, std::string, std::string, size_t, std::string> cases[] = {
        {"a.wmf", wmf, classicRecord(META_SELECTOBJECT), 6, Packed(WORD{0x8001})},
        {"b.wmf", wmf, classicRecord(META_DELETEOBJECT), 6, Packed(WORD{0x0101})},
        {"c.emf", emf, enhancedRecord(EMR_DELETEOBJECT), 8, Packed(DWORD{0x101})},
        {"d.emf", emf, enhancedRecord(EMR_DELETEOBJECT), 8, Packed(DWORD{0xFFFF0000})},
        {"e.emf", emf, enhancedRecord(EMR_SELECTOBJECT), 8, Packed(DWORD{0x7FFFFFFF})},
        {"f.emf", emf, enhancedRecord(EMR_CREATEBRUSHINDIRECT, sizeof(EMRCREATEBRUSHINDIRECT)), 8,
         Packed(DWORD{0xFFFF})},
        {"g.emf", emf, enhancedRecord(EMR_ELLIPSE, sizeof(EMRELLIPSE)), 8, Packed(5, 0x10000005)},
        // The whiteness has no picture, and is given one that lies far beyond it.
        {"h.emf", emf, enhancedRecord(EMR_BITBLT, sizeof(EMRBITBLT)), offsetof(EMRBITBLT, offBmiSrc),
         Packed(0x80000000, 40)}};
    for (const auto& [name, whole, record, offset, field] : cases)
    {
        // The undamaged file has to load first, otherwise the refusal below could have any other
        // cause.
        ASSERT_TRUE(LoadsAs(name, whole)) << name;
        const size_t at = whole.find(record);
        // Without the record there would be nothing to damage, and replacing would throw.
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_FALSE(LoadsAs(name, std::string(whole).replace(at + offset, field.size(), field))) << name;
    }

    // A frame 4076 units high, shown 8152 pixels high, and a window 20 units high in it, make the ellipse millions
    // of pixels high.
    const HDC tall = ::CreateMetaFileA(m_folder / "tall");
    ::SetWindowExtEx(tall, 40, 20, nullptr);
    ::Ellipse(tall, 32639, 32517, 30, 15);
    ::DeleteMetaFile(::CloseMetaFile(tall));
    // From 4096 to 20 are 4076 units, and at 48 to the inch each becomes two pixels.
    const std::string frame = Packed(0x9AC6CDD7, WORD{}, WORD{0}, WORD{4096}, WORD{40}, WORD{20}, WORD{48}, 0, WORD{});
    EXPECT_FALSE(LoadsAs("tall.wmf", frame + test::ReadBytes(m_folder / "tall")));

    // GDI would play on past the last record, into what follows the file.
    std::string longer = emf;
    // The header now claims 12 bytes more than the file has.
    longer.replace(offsetof(ENHMETAHEADER, nBytes), 4, Packed(DWORD(emf.size() + 12)));
    EXPECT_FALSE(LoadsAs("longer.emf", longer));
}

TEST_F(ImageFiles, SavesWhatAnotherProgramReads)
{
    ASSERT_TRUE(LoadsAs("in", Encode(kTranslucent, "PNG32")));
    ASSERT_TRUE(SaveDibToPNG(&m_colour, &m_alpha, m_folder / "a.png"));
    // The PNG must return each level exactly, alpha included.
    EXPECT_EQ(m_folder.Run("convert a.png rgba:-"), RawBytes(kTranslucent));

    ASSERT_TRUE(SaveDibToJPG(&m_colour, m_folder / "a.jpg"));
    ASSERT_TRUE(LoadsAs("back", m_folder.Run("convert jpeg:a.jpg png24:-")));
    EXPECT_LE(Deviation(m_colour, nullptr, kColours), 16);

    // Loaded from memory, the picture keeps its palette, so saving is tested with 8 bits too.
    ASSERT_TRUE(Loads(Encode(kFewColours, "PNG8"), m_colour));
    ASSERT_TRUE(SaveDibToPNG(&m_colour, nullptr, m_folder / "a.png"));

    const CDib empty;
    // One row less than the colours, so the two do not fit together.
    m_alpha.Create(8, kWidth, kHeight - 1);
    EXPECT_FALSE(SaveDibToPNG(&m_colour, &m_alpha, m_folder / "a.png"));
    EXPECT_FALSE(SaveDibToJPG(&empty, m_folder / "a.png"));
    EXPECT_FALSE(SaveDibToPNG(&m_colour, nullptr, m_folder / "missing\\a.png"));
    m_colour.Create(24, 70'000, 1);
    EXPECT_FALSE(SaveDibToJPG(&m_colour, m_folder / "a.png")) << "too wide for JPEG";
    // The failed saves above that name this file have left it as the last successful one wrote it.
    EXPECT_EQ(m_folder.Run("convert a.png rgba:-"), RawBytes(kFewColours));
}

TEST(DibToBmp, TakesAlphaFromTheMaskThenFromThePictureItself)
{
    CDib deep, plain, mask;
    deep.Create(32, 2, 2);
    deep.SetAlphaChannel(7);
    deep.GetPixelAddress(1, 0)[2] = 200;
    plain.ConvertTo24Bit(deep, false);
    mask.Create(8, 2, 2);
    mask.SetAlphaChannel(9);
    // A mask takes precedence over the picture's own fourth byte, which is 7. Without a mask that
    // byte is still carried over, although the bitmap does not report alpha, and a 24-bit picture
    // gives 255.
    for (const auto& [colour, alpha, level] :
         {std::tuple{&deep, &mask, 9}, {&deep, nullptr, 7}, {&plain, nullptr, 255}})
    {
        CWinBmp bitmap;
        DibToBmp(colour, &bitmap, alpha);
        EXPECT_EQ(bitmap.HasAlpha(), alpha != nullptr);
        EXPECT_EQ(bitmap.GetPixels(0)[1].rgbRed, 200);

        CDib back, backAlpha;
        BmpToDib(&back, &bitmap, &backAlpha);
        EXPECT_TRUE(test::SamePixels(back, deep));
        EXPECT_EQ(*backAlpha.GetPixelAddress(1, 0), level);
    }
}

TEST_F(ImageFiles, TheDecoderTracesFormatsAndErrors)
{
    CPicDecoder::SetTraceConfig(CPicDecoder::kTraceFormats, m_folder / "trace");
    // The trace settings are static and would otherwise go on to later tests, with a path into a
    // folder of this one.
    const qx::ScopeExit restore([] { CPicDecoder::SetTraceConfig(0, nullptr); });
    CWinBmp bitmap;
    for (const auto& [bytes, code] : {std::pair{"GIF89a"s, 6}, {"BM", 11}, {"RIFF....WEBP", 2}, {"text", 8}})
        try
        {
            CAnyPicDecoder().MakeBmpFromMemory(bytes.data(), bytes.size(), &bitmap);
            // Reached only if the decoder did not throw.
            ADD_FAILURE() << bytes;
        }
        catch (const CTextException& error)
        {
            EXPECT_EQ(error.GetCode(), code);
        }
    // The GIF comes first in the list, so its two lines open the trace; what the other data adds
    // is not compared.
    EXPECT_TRUE(test::ReadBytes(m_folder / "trace").starts_with("GIF file recognized.\r\nDecoder error: "));
}
