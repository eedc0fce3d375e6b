#include "Damage.h"

#include <quillex/imaging/ImageFiles.h>

namespace
{

// The decoders take pictures of up to 2^26 pixels, at four bytes each.
constexpr size_t kLargestPicture = (size_t{1} << 28) + (1u << 20);

// Small pictures of every format the decoder knows, packed in their harder ways.
const char* const kRecipes[] = {
    "-type TrueColor BMP3",
    "-type Palette -compress RLE BMP3",
    "-type Bilevel BMP3",
    "-define bmp:subtype=RGB565 BMP",
    "-orient TopLeft -compress RLE TGA",
    "-type Palette -orient TopLeft -compress RLE TGA",
    "-compress LZW -define tiff:endian=msb TIFF",
    "-compress Zip -define tiff:tile-geometry=16x16 TIFF",
    "-type Palette -compress RLE TIFF",
    "-type Bilevel -compress Group4 TIFF",
    "-interlace PNG PNG64",
    "-define png:bit-depth=4 -define png:color-type=3 PNG",
    "PCX",
    "-type Palette PCX",
    "PGM",
    "-compress None PGM",
    "-quality 90 JPEG",
    "-quality 90 -colorspace CMYK -interlace JPEG JPEG",
    "-type Palette PICT",
    "-type TrueColor -quality 90 -compress JPEG PICT",
    "-define webp:lossless=true WEBP",
    "-quality 80 WEBP",
};

std::vector<std::string> Seeds()
{
    const test::TempFolder folder;
    std::string script = "true";
    for (size_t i = 0; i < std::size(kRecipes); ++i)
        script += " && convert -limit thread 1 -seed 1 -size 21x10 plasma:red-blue -alpha set -channel A -fx 'i/w' " +
                  std::string(kRecipes[i]) + ':' + std::to_string(i);
    folder.Run(script);
    std::vector<std::string> seeds;
    for (size_t i = 0; i < std::size(kRecipes); ++i)
        seeds.push_back(test::ReadBytes(folder / std::to_string(i).c_str()));
    return seeds;
}

} // namespace

TEST(Damage, Pictures)
{
    CDib colour, alpha;
    const int cases = damage::Feed("pictures", Seeds(), {.mutations = 400, .largestAllocation = kLargestPicture},
                                   [&](const std::string& bytes) {
                                       const damage::Guarded block(bytes);
                                       if (!LoadDibFromMem(&colour, &alpha, block.data(), block.size()))
                                           return false;
                                       EXPECT_GT(colour.GetWidth() * colour.GetHeight(), 0);
                                       return true;
                                   });
    std::printf("%d cases\n", cases);
}

namespace
{

template <class... Values>
std::string Packed(const Values&... values)
{
    return (std::string(reinterpret_cast<const char*>(&values), sizeof values) + ...);
}

// Red in the top-left quarter of 40 x 20.
void DrawQuarter(HDC dc)
{
    const qx::UniqueGdi<HBRUSH> red(::CreateSolidBrush(RGB(255, 0, 0)));
    const qx::ScopedSelect selection(dc, red.Get());
    ::PatBlt(dc, 0, 0, 20, 10, PATCOPY);
    ::Ellipse(dc, 5, 5, 30, 15);
}

} // namespace

// Metafiles are known by the name of their file.
TEST(Damage, Metafiles)
{
    const test::TempFolder folder;
    const HDC classic = ::CreateMetaFileA(folder / "plain");
    ::SetWindowExtEx(classic, 40, 20, nullptr);
    DrawQuarter(classic);
    ::DeleteMetaFile(::CloseMetaFile(classic));
    const HDC enhanced = ::CreateEnhMetaFileA(nullptr, folder / "enhanced", nullptr, nullptr);
    ::PatBlt(enhanced, 0, 0, 41, 21, WHITENESS);
    DrawQuarter(enhanced);
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(enhanced));
    const std::string wmf = test::ReadBytes(folder / "plain");
    const std::string placed = Packed(0x9AC6CDD7, WORD{}, 0, WORD{40}, WORD{20}, WORD{48}, 0, WORD{}) + wmf;

    CDib colour, alpha;
    for (const auto& [name, seed] : {std::pair{"a.wmf", placed}, {"b.emf", test::ReadBytes(folder / "enhanced")}})
    {
        const CString path = folder / name;
        const int cases = damage::Feed(name, {seed}, {.mutations = 1500, .largestAllocation = kLargestPicture},
                                       [&](const std::string& bytes) {
                                           test::WriteBytes(path, bytes);
                                           return LoadDibFromFile(&colour, &alpha, path);
                                       });
        std::printf("%d cases\n", cases);
    }
}
