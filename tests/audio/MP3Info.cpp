/*
 * Checks what the MP3 reader reports about files from real encoders, about hand-made byte strings
 * and about tags that it wrote itself. Real files are compared with the options given to the
 * encoder and with the packet count of ffprobe. The byte strings test which frames count and where
 * the search gives up. The tag tests write a tag, read it with a second object and at last remove
 * it.
 */
#include <quillex/audio/MP3Info.h>
#include <support/Support.h>

using namespace test;
using namespace std::string_literals;

namespace
{

// MPEG-1 layer 3 at 128 kbit/s and 44,100 Hz.
std::string Frames(int count)
{
    // A frame is 144 * 128,000 / 44,100 = 417 bytes, rounded down: 4 of header and 413 zeros. The
    // s suffix keeps the zero byte in the header, at which a plain literal would end.
    std::string frames;
    for (int frame = 0; frame < count; ++frame)
        frames += "\xFF\xFB\x90\0"s + std::string(413, '\0');
    return frames;
}

} // namespace

TEST(MP3Info, DescribesWhatOtherEncodersWrite)
{
    const struct
    {
        // The version is 3 for 44,100 and 48,000 Hz, 2 for half those rates and 1 for 8000 Hz.
        // Mode 3 goes with a single channel.
        const char* options;
        int version, layer, rate, bitRate, mode;
    } cases[] = {{"-ar 44100 -ac 2 -b:a 128k -joint_stereo 0 -write_xing 0 -f mp3", 3, 3, 44'100, 128, 0},
                 {"-ar 22050 -ac 1 -b:a 56k -write_xing 0 -f mp3", 2, 3, 22'050, 56, 3},
                 {"-ar 8000 -ac 2 -b:a 24k -write_xing 0 -f mp3", 1, 3, 8000, 24, 1},
                 {"-ar 48000 -ac 2 -b:a 384k -f mp2", 3, 2, 48'000, 384, 0},
                 {"-ar 24000 -ac 1 -b:a 144k -f mp2", 2, 2, 24'000, 144, 3}};
    const TempFolder folder;
    for (const auto& [options, version, layer, rate, bitRate, mode] : cases)
    {
        SCOPED_TRACE(options);
        // Each packet that ffprobe lists is one frame, so grep's count of the lines is an
        // independent figure to compare with.
        const int frames =
            std::stoi(folder.Run("ffmpeg -v error -y -f lavfi -i anoisesrc=d=3.5:seed=1 "s + options +
                                 " a && ffprobe -v error -show_entries packet=size -of csv a | grep -c ^packet"));
        const CMP3Info info(folder / "a");
        EXPECT_EQ(info.GetValidity(), 2);
        EXPECT_EQ(info.GetMPEGVersion(), version);
        EXPECT_EQ(info.GetMPEGLayer(), layer);
        EXPECT_EQ(info.GetSampleRate(), rate);
        EXPECT_EQ(info.GetBitRate(), bitRate);
        EXPECT_EQ(info.GetChannelMode(), mode);
        EXPECT_EQ(info.GetNumFrames(), frames);
        // Lengths are cut to whole seconds: 3.5 s gives 3.
        EXPECT_EQ(info.GetLength(), 3);
    }

    folder.Run("ffmpeg -v error -f lavfi -i sine=d=2.5 a.wav && lame --quiet -V4 -p -c -o -e 5 --id3v1-only --tt Title "
               "--ta Artist --tl Album --ty 1999 --tc Remark --tn 7 --tg Salsa a.wav a.mp3");
    const CMP3Info info(folder / "a.mp3");
    // Validity is a set of bits: 2 for frames, as above, and 1 more now that there is a tag.
    EXPECT_EQ(info.GetValidity(), 3);
    EXPECT_EQ(info.GetLength(), 2);
    EXPECT_TRUE(info.HasCRC() && info.IsCopyrighted() && !info.IsOriginal());
    EXPECT_EQ(info.GetEmphasis(), 1);
    EXPECT_EQ(info.GetTitle() + info.GetArtist() + info.GetAlbum() + info.GetYear() + info.GetComment(),
              "TitleArtistAlbum1999Remark");
    EXPECT_EQ(info.GetTrack(), 7);
    EXPECT_EQ(CMP3Info::GetGenreString(info.GetGenreIndex()), "Salsa");
}

TEST(MP3Info, CountsOnlyTrueFrames)
{
    // Layer 1 counts in slots of four bytes. These 36 bytes are eight slots and one of padding, so
    // padding taken as a single byte would miss the next header.
    const std::string layer1 = "\xFF\xFF\x12\0"s + std::string(32, '\0');
    const struct
    {
        const char* what;
        std::string bytes;
        // Tag sizes hold seven bits to a byte: 6 * 128 + 66 = 834, just the two frames inside the
        // tag. The next size is far beyond the end of the file, so none of its frames count. A gap
        // of 100,000 bytes is still crossed, one more is not. The frame cut short has 300 of its
        // 417 bytes, and the one before the tag has 192, so neither counts.
        int frames;
    } cases[] = {{"frames inside an ID3v2 tag", "ID3\x03\0\0\0\0\x06\x42"s + Frames(2) + Frames(5), 5},
                 {"an ID3v2 tag longer than the file", "ID3\x03\0\0\x7F\x7F\x7F\x7F"s + Frames(5), 0},
                 {"a header without a sample rate", "\xFF\xFB\x9C\0"s + Frames(5), 5},
                 {"a reserved version", "\xFF\xEB\x90\0"s + Frames(5), 5},
                 {"the longest gap", Frames(2) + std::string(100'000, 'x') + Frames(3), 5},
                 {"too long a gap", Frames(2) + std::string(100'001, 'x') + Frames(3), 2},
                 {"padded layer 1", layer1 + layer1 + layer1, 3},
                 {"a frame cut short", Frames(3).substr(0, 2 * 417 + 300), 2},
                 {"a tag where the frame should end", Frames(1).substr(0, 192) + "TAG" + std::string(125, '\0'), 0},
                 {"zeros", std::string(5000, '\0'), 0},
                 {"nothing", "", 0}};
    const TempFolder folder;
    // One object serves all the cases, so Open also has to clear what the file before left behind.
    CMP3Info info;
    for (const auto& [what, bytes, frames] : cases)
    {
        WriteBytes(folder / "a.mp3", bytes);
        // A result of 1 says only that the file could be opened, even if it holds no frame.
        EXPECT_EQ(info.Open(folder / "a.mp3"), 1) << what;
        EXPECT_EQ(info.GetNumFrames(), frames) << what;
        EXPECT_EQ(info.GetValidity() & 2, frames ? 2 : 0) << what;
    }
    EXPECT_EQ(info.Open(folder / "missing.mp3"), 0);
}

TEST(MP3Info, AddsReplacesAndRemovesTheTag)
{
    const TempFolder folder;
    const CString path = folder / "a.mp3";
    WriteBytes(path, Frames(20));
    CMP3Info info(path);
    // Longer than the 30 characters that the tag has room for. The year below is likewise cut to
    // four.
    info.SetTitle(CString('t', 40));
    info.SetArtist("Artist ");
    info.SetYear("20011");
    info.SetComment(CString('c', 40));
    info.SetGenreIndex(17);

    const struct
    {
        // A track takes two bytes from the comment, leaving 28 of 30. Only 0 means no track: -3 is
        // stored as 0 and still costs the two bytes, and 300 is limited to 255.
        int track, stored, commentLength;
    } cases[] = {{0, 0, 30}, {-3, 0, 28}, {300, 255, 28}};
    for (const auto& [track, stored, commentLength] : cases)
    {
        info.SetTrack(track);
        ASSERT_EQ(info.WriteID3V1("", false), 1);
        const CMP3Info read(path);
        EXPECT_EQ(read.GetTrack(), stored);
        EXPECT_EQ(read.GetComment(), CString('c', commentLength));
        EXPECT_EQ(read.GetTitle(), CString('t', 30));
        EXPECT_EQ(read.GetArtist(), "Artist ");
    }
    EXPECT_EQ(folder.Run("ffprobe -v error -show_entries format_tags=date,track,genre -of csv=p=0 a.mp3"),
              "2001,255,Rock\n");

    // The first pass removes the tag. The second finds none and must succeed without cutting off
    // any sound.
    for (int time = 0; time < 2; ++time)
    {
        EXPECT_EQ(info.WriteID3V1(path, true), 1);
        EXPECT_EQ(ReadBytes(path), Frames(20));
    }
    EXPECT_EQ(info.WriteID3V1(folder / "missing\\a.mp3", false), 0);
}

TEST(MP3Info, NamesGenresAndLengths)
{
    // Names are compared letter by letter, so the odd spellings belong to the expected result.
    const std::pair<int, const char*> genres[] = {
        {-1, ""},          {0, "Blues"}, {67, "Psychadelic"}, {80, "Folk"}, {118, "Rhytmic Soul"}, {144, "Trash Metal"},
        {147, "SynthPop"}, {148, ""}};
    for (const auto& [index, name] : genres)
        EXPECT_EQ(CMP3Info::GetGenreString(index), name);
    // 125 is 2 * 60 + 5, and the seconds are filled up to two digits.
    EXPECT_EQ(CMP3Info::GetLengthString(125), "2:05");
}
