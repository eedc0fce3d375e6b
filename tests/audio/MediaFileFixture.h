#pragma once

#include <support/Sound.h>
#include <support/Support.h>
#include <support/TestFilter.h>

#include <quillex/audio/Media.h>
#include <quillex/audio/MediaFile.h>

#include <numeric>

// 16-bit stereo in which each frame, read as an int, is its own number.
inline std::string NumberedFrames(int count, int first = 0)
{
    std::vector<int> frames(count);
    std::iota(frames.begin(), frames.end(), first);
    return {reinterpret_cast<const char*>(frames.data()), frames.size() * sizeof(int)};
}

class MediaFileFixture : public testing::Test
{
protected:
    class InspectedFile : public CMediaFile
    {
    public:
        using CMediaFile::m_pGraph;
        using CMediaFile::m_pSampleGrabber;
    };

    CString NumberedWav(int frames, const char* name = "a.wav", int first = 0) const
    {
        test::WriteBytes(folder / name, test::WavBytes(NumberedFrames(frames, first)));
        return folder / name;
    }

    // Two seconds of 440 Hz, then two of 880 Hz.
    CString TwoToneMp3() const
    {
        folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=2 -f lavfi -i sine=880:d=2 -filter_complex concat=v=0:a=1 "
                   "-ac 2 -write_xing 0 -f mp3 a.MP3");
        return folder / "a.MP3";
    }

    // On a busy machine a Read may give up before the decoder has delivered, so this one asks again.
    std::string Read(int frames)
    {
        std::string bytes(frames * file.GetBlockAlign(), '\0');
        int done = 0;
        EXPECT_TRUE(test::WaitUntil([&] {
            done += file.Read(bytes.data() + done * file.GetBlockAlign(), frames - done);
            return done == frames || file.GetPosition() == file.GetLength();
        }));
        bytes.resize(done * file.GetBlockAlign());
        return bytes;
    }

    // Everything from the read position to the end of the stream.
    std::string ReadToTheEnd()
    {
        std::string all, bytes(4096 * file.GetBlockAlign(), '\0');
        EXPECT_TRUE(test::WaitUntil([&] {
            const int read = file.Read(bytes.data(), 4096);
            all.append(bytes.data(), read * file.GetBlockAlign());
            return read == 0 && file.GetPosition() == file.GetLength();
        }));
        return all;
    }

    // The number of the first of the next frames, or -1 when they do not follow one another.
    int ReadRun(int frames = 4096)
    {
        const std::string bytes = Read(frames);
        const int first = *reinterpret_cast<const int*>(bytes.data());
        return bytes == NumberedFrames(frames, first) ? first : -1;
    }

    double ReadPitch() { return test::MeasureFrequency(test::SamplesOf(Read(10'000))); }

    const qx::ScopedValue<bool> useSource{CMediaFile::c_bUseZO3Rizura, true};
    const qx::ScopedValue<bool> forceScheme{CMediaFile::c_bForceMP3Scheme, false};
    const qx::ScopedValue<int> bufferSize{CMediaFile::c_nDefaultBufferSize, 2'000'000};
    const CMedia com;
    const test::TempFolder folder;
    InspectedFile file;
};
