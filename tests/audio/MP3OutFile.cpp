/*
 * Encodes generated tones with CMP3OutFile into a temporary folder and checks the files through
 * CMP3Info and an FFmpeg decode. The fixture holds one writer that is opened again and again on
 * the same path, so parameters set in it last from one Encode to the next. The calls run Open,
 * SetFormat, Write, Close; without SetFormat, a default format applies.
 */
#include <quillex/audio/MP3Info.h>
#include <quillex/audio/MP3OutFile.h>
#include <support/Sound.h>
#include <support/Support.h>

using namespace test;

namespace
{

constexpr int kCreate = CFile::modeCreate | CFile::modeWrite;

class MP3OutFile : public testing::Test
{
protected:
    // A failed ASSERT leaves only this helper, so the calling test goes on after it.
    void Encode(int frames, int rate = kCdRate, int channels = 2)
    {
        Samples tone = Tone(440, frames, rate, channels);
        ASSERT_TRUE(mp3.Open(path, kCreate));
        mp3.SetFormat(PcmFormat(rate, channels));
        EXPECT_EQ(mp3.Write(tone.data(), frames), frames);
        EXPECT_TRUE(mp3.Close());
    }

    const TempFolder folder;
    const CString path = folder / "a.mp3";
    // Enough for 5000 stereo frames, the longest write that takes its data from here.
    Samples silence = Samples(2 * 5000);
    CMP3OutFile mp3;
};

} // namespace

TEST_F(MP3OutFile, KeepsPitchAndLengthInEveryFormat)
{
    // The stereo case at kCdRate must stay last, because the bit rate check behind the loop reads
    // the file that it leaves.
    const struct
    {
        int frames, rate, channels;
    } cases[] = {{66'000, kCdRate, 2}, {9000, 48'000, 2}, {9000, kCdRate, 1}, {5000, 22'050, 1}, {1000, kCdRate, 2}};
    for (const auto& [frames, rate, channels] : cases)
    {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels);
        Encode(frames, rate, channels);
        EXPECT_EQ(CMP3Info(path).GetSampleRate(), rate);

        // The decoder knows the exact length only from the header that is written last.
        const Samples decoded = DecodeWithFFmpeg(folder, "a.mp3");
        // Write counts frames but the decoded vector counts samples: 66,000 stereo frames come
        // back as 132,000.
        EXPECT_EQ(std::ssize(decoded), frames * channels);
        EXPECT_NEAR(MeasureFrequency(decoded, rate, channels), 440, 2);
        EXPECT_NEAR(MeasureLevel(decoded), 0.5, 0.06);
    }
    EXPECT_EQ(CMP3Info(path).GetBitRate(), 192);
}

TEST_F(MP3OutFile, FollowsItsParameters)
{
    // Sets the static to its own value, only so that it is put back when the test ends.
    const qx::ScopedValue saved(CMP3OutFile::c_EncodingParams, CMP3OutFile::c_EncodingParams);
    // The fixture built mp3 before this change, so the next line copies the parameters of a new
    // object, which start from the static.
    CMP3OutFile::c_EncodingParams.format.LHV1.dwBitrate = 128;
    *mp3.GetParameters() = *CMP3OutFile().GetParameters();
    Encode(5000);
    EXPECT_EQ(CMP3Info(path).GetBitRate(), 128);

    // A pure tone needs far less than the lowest rate that the parameters name.
    mp3.GetParameters()->format.LHV1.bEnableVBR = TRUE;
    Encode(15'000);
    EXPECT_LT(CMP3Info(path).GetBitRate(), 128);

    // The encoder refuses an unknown mode, and the defaults step in.
    mp3.GetParameters()->format.LHV1.nMode = 77;
    Encode(5000);
    // The parameters still ask for 128, so 192 shows that the whole set is replaced and not the
    // mode alone.
    EXPECT_EQ(CMP3Info(path).GetBitRate(), 192);
}

TEST_F(MP3OutFile, RefusesSoundThatItWouldGarble)
{
    EXPECT_EQ(mp3.Write(silence.data(), 100), 0);
    EXPECT_FALSE(mp3.Close());
    ASSERT_TRUE(mp3.Open(path, kCreate));
    // 8 bits, six channels and a rate of 0. Write is what refuses them, and the file stays open
    // for a good format.
    for (const WAVEFORMATEX& format : {PcmFormat(kCdRate, 2, 8), PcmFormat(kCdRate, 6), PcmFormat(0)})
    {
        mp3.SetFormat(format);
        EXPECT_EQ(mp3.Write(silence.data(), 100), 0);
    }
    mp3.SetFormat(PcmFormat());
    EXPECT_EQ(mp3.Write(silence.data(), 100), 100);
    // Once sound is written its format is fixed. The refused write does no harm to the 100 frames
    // before it, so Close still succeeds.
    mp3.SetFormat(PcmFormat(48'000));
    EXPECT_EQ(mp3.Write(silence.data(), 100), 0);
    EXPECT_TRUE(mp3.Close());
    EXPECT_EQ(mp3.Write(silence.data(), 100), 0);
}

TEST_F(MP3OutFile, ReportsFailedWrites)
{
    // The file is open for reading only, so nothing can be written. With 5000 frames Write already
    // notices and returns 0; 100 frames are accepted, and the failure shows in Close.
    for (const auto& [frames, accepted] : {std::pair{5000, 0}, {100, 100}})
    {
        ASSERT_TRUE(mp3.Open(path, CFile::modeCreate | CFile::modeRead));
        EXPECT_EQ(mp3.Write(silence.data(), frames), accepted);
        EXPECT_FALSE(mp3.Close());
        // Close gives up the handle even when it reports failure.
        EXPECT_EQ(mp3.GetFile()->m_hFile, CFile::hFileNull);
    }
}

// As a package installs it: the host lies elsewhere, here as if in the system folder.
TEST_F(MP3OutFile, FindsTheEncoderBesideTheLibrary)
{
    const qx::ScopedValue host(AfxGetApp()->m_hInstance, ::GetModuleHandleA("kernel32.dll"));
    // Made after the handle is changed, since the fixture's writer already exists by then.
    CMP3OutFile beside;
    ASSERT_TRUE(beside.Open(path, kCreate));
    EXPECT_EQ(beside.Write(silence.data(), 100), 100);
    EXPECT_TRUE(beside.Close());
    EXPECT_TRUE(FileExists(path));
}
