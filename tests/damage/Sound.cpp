// Readers of songs: CD+G graphics, WAV sound and MP3 frames and tags.
#include "Damage.h"

#include <examples/song/SongWriter.h>
#include <quillex/quillex.h>

#include <mmreg.h>

using namespace std::string_literals;

TEST(Damage, CdgGraphics)
{
    const std::string lyrics = demo::MakeLyricSong(2);
    const demo::TileBits bits = {0x3F, 0x21, 0x2D, 0x21, 0x3F, 0x00, 0x12, 0x0C, 0x3F, 0x2A, 0x15, 0x3F};
    demo::SongWriter writer;
    writer.Preset(1).Border(2).Colours(0, {RGB(0, 0, 128), RGB(240, 240, 240), RGB(240, 0, 0)});
    writer.Colours(8, {RGB(0, 240, 0)}).Tile(3, 4, 0, 2, bits).XorTile(3, 4, 1, 8, bits).Scroll(true, 1, 0x12, 0x21);
    writer.Scroll(false, 2, 0x02, 0x20).Tile(49, 17, 2, 1, bits).IdleUntil(300);
    // A disc image: the same packs behind sectors of sound.
    std::string image;
    for (size_t at = 0; at < writer.Bytes().size(); at += CDG::kSubcodeBytesPerSector)
        image +=
            std::string(CDG::kAudioBytesPerSector, '\x11') + writer.Bytes().substr(at, CDG::kSubcodeBytesPerSector);
    const std::vector<std::string> seeds = {lyrics.substr(0, 24 * 1200), writer.Bytes(), image};

    const int cases = damage::Feed("CD+G graphics", seeds, {.mutations = 800}, [&](const std::string& bytes) {
        damage::Guarded block(bytes);
        CMemFile memory(block.data(), block.size());
        CCDGRenderer renderer;
        if (!renderer.Open(nullptr, &memory, bytes.size() % CDG::kImageBytesPerSector != 0))
            return false;
        bool drawn = true;
        for (const double seconds : {0.5, 4.0, 1.0, 0.0})
            drawn = renderer.GetFrame(seconds) && drawn;
        return drawn;
    });
    std::printf("%d cases\n", cases);

    // Files take longer; fewer of them.
    const test::TempFolder folder;
    const CString path = folder / "song.cdg";
    const int scanned = damage::Feed("CD+G scans", {writer.Bytes()}, {.mutations = 200}, [&](const std::string& bytes) {
        test::WriteBytes(path, bytes);
        CCDGScanner scanner;
        const bool scanned = scanner.ScanFile(path);
        scanner.GetPages();
        BYTE* thumbprint = nullptr;
        int size = 0;
        const bool thumbprinted = CCDGScanner::GetCDGThumbprint(path, thumbprint, size);
        delete[] thumbprint;
        return scanned && thumbprinted;
    });
    std::printf("%d cases\n", scanned);
}

namespace
{

template <class... Values>
std::string Packed(const Values&... values)
{
    return (std::string(reinterpret_cast<const char*>(&values), sizeof values) + ...);
}

std::string Chunk(const char* id, const std::string& body)
{
    return id + Packed(static_cast<DWORD>(body.size())) + body + (body.size() % 2 ? "\0"s : ""s);
}

std::string Riff(const std::string& chunks)
{
    return "RIFF" + Packed(static_cast<DWORD>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string Format(WORD tag, WORD channels, DWORD rate, WORD bits, const std::string& extra = "")
{
    const WORD align = channels * bits / 8;
    return Chunk("fmt ", Packed(tag, channels, rate, rate * align, align, bits) + extra);
}

} // namespace

TEST(Damage, WaveFiles)
{
    const test::TempFolder folder;
    const std::string sound = test::RandomBytes(800);
    const std::string extensible = Packed(WORD{22}, WORD{16}, DWORD{3}, WORD{1}, WORD{0}, WORD{0x10}, WORD{0x80},
                                          WORD{0}, WORD{0xAA}, DWORD{0x719B3800});
    const std::vector<std::string> seeds = {Riff(Format(WAVE_FORMAT_PCM, 2, 44'100, 16) + Chunk("data", sound)),
                                            Riff(Chunk("LIST", "INFOISFT" + Packed(DWORD{5}) + "test\0\0"s) +
                                                 Format(WAVE_FORMAT_PCM, 1, 8000, 8) +
                                                 Chunk("data", sound.substr(0, 301)) + Chunk("id3 ", "tag")),
                                            Riff(Format(WAVE_FORMAT_EXTENSIBLE, 2, 48'000, 16, extensible) +
                                                 Chunk("fact", Packed(DWORD{200})) + Chunk("data", sound))};
    const CString path = folder / "a.wav";
    const int cases = damage::Feed("WAV files", seeds, {.mutations = 700}, [&](const std::string& bytes) {
        test::WriteBytes(path, bytes);
        CWaveFile wave;
        if (!wave.Open(path, CFile::modeRead))
            return false;
        std::vector<char> frames(4096);
        for (int round = 0; round < 50 && wave.Read(frames.data(), 4096 / std::max(1, wave.GetBlockAlign())) > 0;
             ++round)
            ;
        wave.Seek(0, CFile::begin);
        wave.Seek(-1, CFile::end);
        wave.Read(frames.data(), 1);
        wave.GetLength();
        return wave.Close();
    });
    std::printf("%d cases\n", cases);
}

TEST(Damage, Mp3Files)
{
    const test::TempFolder folder;
    folder.Run("ffmpeg -v error -y -f lavfi -i anoisesrc=d=0.3:seed=1 -ar 22050 -ac 1 -b:a 32k -f mp3 a && "
               "ffmpeg -v error -y -f lavfi -i anoisesrc=d=0.3:seed=2 -ar 48000 -ac 2 -b:a 64k -f mp2 b");
    std::string tag = "TAG"s + std::string(125, ' ');
    tag.replace(3, 5, "Title").replace(33, 6, "Artist").replace(93, 4, "2001");
    tag[125] = '\0';
    tag[126] = 7;
    tag[127] = 12;
    const std::vector<std::string> seeds = {test::ReadBytes(folder / "a") + tag, test::ReadBytes(folder / "b")};
    const CString path = folder / "song.mp3";
    const int cases = damage::Feed("MP3 files", seeds, {.mutations = 700}, [&](const std::string& bytes) {
        test::WriteBytes(path, bytes);
        CMP3Info info(path);
        CMP3Info::GetGenreString(info.GetGenreIndex());
        CMP3Info::GetLengthString(info.GetLength());
        return info.GetValidity() & CMP3Info::kHasFrames;
    });
    std::printf("%d cases\n", cases);
}
