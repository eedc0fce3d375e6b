/*
 * Compares CWaveFile with wave files put together byte by byte and with what FFmpeg reads and
 * writes. The fixture holds one CWaveFile and one path that the tests use again and again, so each
 * new file passes through OpenWith, which closes the old one first. Tests that write close the
 * file before they look at its bytes, since only then are its sizes and trailing chunks final.
 */
#include <quillex/audio/WaveFile.h>
#include <support/Sound.h>
#include <support/Support.h>

using namespace test;

namespace
{

constexpr int kCreate = CFile::modeCreate | CFile::modeReadWrite;

class WaveFile : public testing::Test
{
protected:
    bool OpenWith(const std::string& bytes, int mode = CFile::modeRead)
    {
        wave.Close();
        WriteBytes(path, bytes);
        return wave.Open(path, mode);
    }

    std::string ReadRest()
    {
        // Read takes and returns frames, hence the factors. The test sounds must stay below
        // 100,000 frames for this to reach their end.
        std::string bytes(100'000 * wave.GetBlockAlign(), '\0');
        bytes.resize(wave.Read(bytes.data(), 100'000) * wave.GetBlockAlign());
        return bytes;
    }

    const TempFolder folder;
    const CString path = folder / "a.wav";
    // These are 100 frames in the default format of 4 bytes a frame.
    std::string sound = RandomBytes(400);
    CWaveFile wave;
};

} // namespace

TEST_F(WaveFile, ExchangesSoundWithFFmpeg)
{
    Samples samples = Noise(3000, 1);
    ASSERT_TRUE(wave.Open(path, kCreate));
    wave.SetFormat(PcmFormat(22'050, 1));
    EXPECT_EQ(wave.Write(samples.data(), 3000), 3000);
    EXPECT_EQ(wave.GetName(), path);
    ASSERT_TRUE(wave.Close());
    EXPECT_EQ(ReadBytes(path), WavBytes(BytesOf(samples), PcmFormat(22'050, 1)));

    // To a pipe FFmpeg cannot write true sizes.
    folder.Run("ffmpeg -v error -i a.wav b.wav && ffmpeg -v error -i a.wav -f wav - | cat >piped.wav");
    for (const char* name : {"b.wav", "piped.wav"})
    {
        ASSERT_TRUE(wave.Open(folder / name, CFile::modeRead)) << name;
        EXPECT_EQ(wave.GetSamplesPerSec(), 22'050);
        // The header of the piped file has no usable size, so its length must come from where the
        // file really ends.
        EXPECT_EQ(wave.GetLength(), 3000);
        EXPECT_EQ(SamplesOf(ReadRest()), samples);
    }
}

TEST_F(WaveFile, FindsTheSoundAmongOtherChunks)
{
    // A chunk of three bytes should be followed by a pad byte. The list has it both with and
    // without, and also a chunk behind the sound, one before the RIFF header, and identifiers in
    // the wrong case.
    const std::string odd = RiffChunk("LIST", "abc"), plain = WavBytes(sound);
    const std::string files[] = {WavBytes(sound, PcmFormat(), odd + '\0'), WavBytes(sound, PcmFormat(), odd),
                                 WavBytes(sound, PcmFormat(), "", RiffChunk("LIST", "more")),
                                 RiffChunk("JUNK", "ab") + plain, std::string(plain).replace(8, 7, "waveFMT")};
    for (const std::string& file : files)
    {
        ASSERT_TRUE(OpenWith(file));
        EXPECT_EQ(wave.GetLength(), 100);
        EXPECT_EQ(ReadRest(), sound);
    }
    // A data chunk of size 0 is taken at its word, even though bytes follow it.
    ASSERT_TRUE(OpenWith(WavBytes("") + sound));
    EXPECT_EQ(wave.GetLength(), 0);
    EXPECT_EQ(ReadRest(), "");
}

// The chunk of the oldest form ends before the bits per sample, and a "LIST" chunk follows it here.
TEST_F(WaveFile, DerivesTheBitsOfTheOldestFormatChunk)
{
    const WAVEFORMATEX format = PcmFormat(8000, 3, 8);
    // WAVEFORMAT ends after the block align, so the bits have to be computed: 3 bytes a frame * 8
    // / 3 channels = 8. Reading on would take the first letters of "LIST" for them.
    const std::string fmt(reinterpret_cast<const char*>(&format), sizeof(WAVEFORMAT));
    const std::string body =
        "WAVE" + RiffChunk("fmt ", fmt) + RiffChunk("LIST", "abcd") + RiffChunk("data", sound.substr(0, 300));
    ASSERT_TRUE(OpenWith(RiffChunk("RIFF", body)));
    EXPECT_EQ(wave.GetFormat().wBitsPerSample, 8);
    EXPECT_EQ(wave.GetLength(), 100);
    EXPECT_EQ(ReadRest(), sound.substr(0, 300));
    // Twelve bytes end before the block align, which leaves nothing to derive the bits from.
    EXPECT_FALSE(OpenWith(RiffChunk("RIFF", "WAVE" + RiffChunk("fmt ", fmt.substr(0, 12)) + RiffChunk("data", ""))));
}

TEST_F(WaveFile, RefusesDamagedHeadersAndLeavesThemAlone)
{
    const std::string good = WavBytes(sound);
    std::vector<std::string> files = {std::string(good).replace(8, 4, "AVI "), std::string(good).replace(36, 4, "date"),
                                      WavBytes(sound, PcmFormat(), "LIST\xF8\xFF\xFF\xFF")};
    // A plain header takes 44 bytes, so these are all the ways to cut it short, the empty file
    // included.
    for (size_t length = 0; length < 44; ++length)
        files.push_back(good.substr(0, length));
    for (const std::string& file : files)
    {
        EXPECT_FALSE(OpenWith(file, CFile::modeReadWrite)) << file.size();
        // The file was opened for writing too, yet after a refusal neither Write nor Close may
        // touch it.
        EXPECT_EQ(wave.Write(sound.data(), 1), 0);
        wave.Close();
        EXPECT_EQ(ReadBytes(path), file);
    }

    // With no channels a frame has 0 bytes. The file opens, but length and position must stay 0
    // without a division by that size.
    ASSERT_TRUE(OpenWith(WavBytes(sound, PcmFormat(kCdRate, 0))));
    EXPECT_EQ(wave.GetLength(), 0);
    EXPECT_EQ(wave.Seek(1, CFile::begin), 0);
}

TEST_F(WaveFile, SeeksInFramesAndNeverIntoTheHeader)
{
    ASSERT_TRUE(OpenWith(WavBytes(sound, PcmFormat(), "", RiffChunk("LIST", "more"))));
    const struct
    {
        // Each step starts where the last one ended: 30, then 20, then -1, which is held at 0.
        // Targets before the sound also become 0 when counted from its beginning or end.
        int frames, origin, reached;
    } steps[] = {{30, CFile::begin, 30}, {-10, CFile::current, 20}, {-21, CFile::current, 0}, {0, CFile::end, 100},
                 {-1, CFile::begin, 0},  {-101, CFile::end, 0},     {-1, CFile::end, 99}};
    for (const auto& [frames, origin, reached] : steps)
    {
        EXPECT_EQ(wave.Seek(frames, origin), reached);
        EXPECT_EQ(wave.GetPosition(), reached);
    }
    // The last step leaves frame 99, so one frame of 4 bytes is read and nothing of the chunk
    // behind it.
    EXPECT_EQ(ReadRest(), sound.substr(396));
}

TEST_F(WaveFile, GrowingTheSoundKeepsTheChunksBehindIt)
{
    const std::string chunk = RiffChunk("JUNK", RandomBytes(150'000, 2));
    ASSERT_TRUE(OpenWith(WavBytes(sound, PcmFormat(), "", chunk), CFile::modeReadWrite));
    // Writing 100 frames from frame 90 replaces ten and adds 90, which makes 190. The next write
    // starts 5 frames behind that end, and the gap becomes 5 * 4 = 20 zero bytes.
    wave.Seek(-10, CFile::end);
    EXPECT_EQ(wave.Write(sound.data(), 100), 100);
    wave.Seek(5, CFile::end);
    EXPECT_EQ(wave.Write(sound.data(), 1), 1);
    ASSERT_TRUE(wave.Close());

    const std::string expected = sound.substr(0, 360) + sound + std::string(20, '\0') + sound.substr(0, 4);
    EXPECT_TRUE(ReadBytes(path) == WavBytes(expected, PcmFormat(), "", chunk));
    EXPECT_EQ(DecodeWithFFmpeg(folder, "a.wav"), SamplesOf(expected));
}

// The chunks behind the sound stay on even offsets, as RIFF readers expect.
TEST_F(WaveFile, GrowingTheSoundMovesItsPadByte)
{
    const WAVEFORMATEX mono8 = PcmFormat(8000, 1, 8);
    const std::string chunk = RiffChunk("LIST", "more");
    const auto padded = [](const std::string& bytes) { return bytes.size() % 2 ? bytes + '\0' : bytes; };
    const struct
    {
        // Frames are single bytes here, so an odd count needs a pad byte. 3 + 1 loses it, 3 + 2
        // keeps it further on, 4 + 1 gains one and 4 + 2 never has any.
        int before, written;
    } cases[] = {{3, 1}, {3, 2}, {4, 1}, {4, 2}};
    for (const auto& [before, written] : cases)
    {
        const std::string old = sound.substr(0, before);
        ASSERT_TRUE(
            OpenWith(WavBytes(old, mono8, "", padded(old) == old ? chunk : '\0' + chunk), CFile::modeReadWrite));
        wave.Seek(0, CFile::end);
        EXPECT_EQ(wave.Write(sound.data(), written), written);
        ASSERT_TRUE(wave.Close());
        const std::string grown = old + sound.substr(0, written);
        EXPECT_TRUE(ReadBytes(path) == WavBytes(grown, mono8, "", padded(grown).substr(grown.size()) + chunk))
            << before << '+' << written;
    }
}

TEST_F(WaveFile, ReportsWhatCouldNotBeWritten)
{
    ASSERT_TRUE(OpenWith(WavBytes(sound)));
    wave.SetFormat(PcmFormat(8000));
    // The file is open for reading only. The changed format stays in memory, and Close succeeds
    // because there is nothing to write back.
    EXPECT_EQ(wave.Write(sound.data(), 10), 0);
    EXPECT_TRUE(wave.Close());
    EXPECT_EQ(ReadBytes(path), WavBytes(sound));

    EXPECT_FALSE(wave.Open(path, CFile::modeCreate | CFile::modeRead));
    ASSERT_TRUE(wave.Open(path, kCreate));
    // Puts a file that cannot be written under the open wave file, so that Close fails to complete
    // the header. It must still give up the handle, and the first file keeps the header of an
    // empty sound that it got when it was opened.
    wave.GetFile()->Open(folder / "b", CFile::modeCreate | CFile::modeRead);
    EXPECT_FALSE(wave.Close());
    EXPECT_EQ(wave.GetFile()->m_hFile, CFile::hFileNull);
    EXPECT_EQ(ReadBytes(path), WavBytes(""));
}
