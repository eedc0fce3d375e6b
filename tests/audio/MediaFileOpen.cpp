/*
 * Opens files with CMediaFile and checks which DirectShow graph results, by the filters that lead
 * to the Wave Dump and by the frames that are read. Three things steer the building: static
 * switches of CMediaFile, values in the registry, and the filters registered or inserted by a
 * test. Open itself may change the switches, so several tests check or reset them between two
 * calls. The fixture puts the switches back and the destructor here deletes the registry key, so
 * that no test inherits settings.
 */
#include "MediaFileFixture.h"

#include <quillex/audio/WaveDump.h>

#include <platform/dshow/Lookups.h>
#include <quillex/audio/GraphTools.h>

#include <shlwapi.h>

#include <regex>

namespace
{

constexpr const char* kSettings = "Software\\Tallowin\\MediaFile";

class MediaFileOpen : public MediaFileFixture
{
protected:
    // Runs after a failed ASSERT too, so values that SwitchOn has set do not outlive the test.
    ~MediaFileOpen() override { ::SHDeleteKeyA(HKEY_CURRENT_USER, kSettings); }

    static void SwitchOn(const char* name)
    {
        const DWORD on = 1;
        ::SHSetValueA(HKEY_CURRENT_USER, kSettings, name, REG_DWORD, &on, sizeof on);
    }

    bool Open(const char* path) { return file.Open(path, CFile::modeRead); }

    // Names the filters from the source down to the dump, as in "File View > MPEG Splitter > MP3
    // Decoder > Wave Dump". Branches that do not lead to the dump are left out.
    CString Chain() const
    {
        CComPtr<IBaseFilter> dump;
        file.m_pGraph->FindFilterByName(L"Wave Dump", &dump);
        return test::ChainTo(dump);
    }

    bool HasVideo() const
    {
        CComPtr<IBaseFilter> renderer;
        return FindVideoRenderer(file.m_pGraph, &renderer) == S_OK;
    }
};

} // namespace

TEST_F(MediaFileOpen, RefusesMissingAndDamagedFiles)
{
    EXPECT_FALSE(Open(folder / "missing.mp3"));
    EXPECT_FALSE(file.m_pGraph);
    EXPECT_TRUE(CMediaFile::c_bUseZO3Rizura);

    // An empty file, bytes without any format, and a WAVE header that breaks off. After each
    // failure the length is -1, and Close still succeeds.
    for (const std::string& bytes : {std::string(), std::string(5000, 'x'), test::WavBytes("1234").substr(0, 30)})
    {
        test::WriteBytes(folder / "bad.wav", bytes);
        EXPECT_FALSE(Open(folder / "bad.wav"));
        EXPECT_EQ(file.GetLength(), -1);
        EXPECT_TRUE(file.Close());
    }
}

// Wine's building of the graph may never end, which a source that hangs while it connects stands in for.
TEST_F(MediaFileOpen, GivesUpOnABuildingThatNeverEnds)
{
    // In milliseconds. The limit of 4000 below leaves room for a slow machine.
    const qx::ScopedValue<int> deadline{CMediaFile::c_nBuildTimeout, 1000};
    // Not set at first, and reset only by hand: once set, it lets every waiting or later
    // connection through. It is declared before the source because the source's callback refers to
    // it.
    CEvent release(FALSE, TRUE);
    const test::RegisteredFilter source(
        kMp3Source.classId, {.input = false, .connecting = [&] { release.Lock(); }, .data = NumberedFrames(1000)});
    const DWORD start = ::GetTickCount();
    // The .mp3 name leads to the registered source, which brings its own data; what the file holds
    // does not matter.
    EXPECT_FALSE(Open(NumberedWav(1, "a.mp3")));
    EXPECT_LT(::GetTickCount() - start, 4000u);
    release.SetEvent();
    // The graph that was given up on ends by itself, and takes nothing of a later one.
    CMediaFile::c_bUseZO3Rizura = false;
    ASSERT_TRUE(Open(NumberedWav(1000)));
    EXPECT_EQ(ReadRun(1000), 0);
}

TEST_F(MediaFileOpen, UsesTheMp3SourceAndAdoptsTheConvertedFormat)
{
    // 32-bit samples of 5 * 65,536, whose upper 16 bits are 5. After the conversion to 16 bits
    // each sample reads as 5, and a mono frame takes 2 bytes.
    const std::vector<int> wide(2000, 5 << 16);
    const std::string data(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(int));
    const test::RegisteredFilter source(kMp3Source.classId,
                                        {.input = false, .type = test::PcmType(1, 32, 8000), .data = data});
    ASSERT_TRUE(Open(NumberedWav(1, "a.mp3")));
    EXPECT_EQ(Chain(), "ZO3Rizura > Wave Dump");
    EXPECT_EQ(file.GetBlockAlign(), 2);
    // Asks for more than there is: the stream ends after 2000 frames.
    EXPECT_EQ(test::SamplesOf(Read(3000)), test::Samples(2000, 5));

    SwitchOn("DontUseTallowinMP3");
    ASSERT_TRUE(Open(TwoToneMp3()));
    // Still the one instance of the first Open, so the registry value kept the source from even
    // being created.
    EXPECT_EQ(source.created, 1);
    EXPECT_FALSE(CMediaFile::c_bUseZO3Rizura);
}

TEST_F(MediaFileOpen, FallsBackWhenTheMp3SourceFails)
{
    const CString path = TwoToneMp3();
    // The source fails to load the file in one round and to connect in the other. Both times it
    // must be gone from the graph, and the switch stays on for the next file.
    for (const test::FilterOptions& options :
         {test::FilterOptions{.input = false, .loadResult = E_FAIL}, {.input = false, .connectsOutput = false}})
    {
        const test::RegisteredFilter source(kMp3Source.classId, options);
        ASSERT_TRUE(Open(path));
        EXPECT_EQ(DescribeGraph(file.m_pGraph).Find("ZO3Rizura"), -1);
        EXPECT_TRUE(CMediaFile::c_bUseZO3Rizura);
    }
    // This source loads and connects but cannot seek. Here Open fails instead of falling back.
    const test::RegisteredFilter unseekable(kMp3Source.classId,
                                            {.input = false, .seekingCapabilities = AM_SEEKING_CanGetDuration});
    EXPECT_FALSE(Open(path));
}

TEST_F(MediaFileOpen, RendersOnceThroughTheForcedMp3Scheme)
{
    CMediaFile::c_bForceMP3Scheme = true;
    ASSERT_TRUE(Open(TwoToneMp3()));
    EXPECT_EQ(Chain(), "File View > MPEG Splitter > MP3 Decoder > Wave Dump");
    // As many filters as the chain names; a second rendering would have left more.
    EXPECT_EQ(qx::FiltersOf(file.m_pGraph).size(), 4u);
    // Just behind the change of tone, which is missed unless the splitter's early start is allowed for.
    file.Seek(file.TimeToSample(2.08), CFile::begin);
    EXPECT_NEAR(ReadPitch(), 880, 10);
}

TEST_F(MediaFileOpen, RetriesOnceWithTheMp3Source)
{
    test::WriteBytes(folder / "a.mp3", std::string(5000, 'x'));
    // Lets the building go on without an audio renderer, as nothing can be rendered from these
    // bytes.
    file.m_bRequireAudioRenderer = false;
    EXPECT_FALSE(Open(folder / "a.mp3"));
    EXPECT_TRUE(CMediaFile::c_bForceMP3Scheme);

    // The failed Open left this switch on, and it would steer the next one.
    CMediaFile::c_bForceMP3Scheme = false;
    const test::RegisteredFilter source(kMp3Source.classId, {.input = false, .data = NumberedFrames(5000)});
    ASSERT_TRUE(Open(folder / "a.mp3"));
    // Only the source and the dump: nothing of the failed first attempt remains.
    EXPECT_EQ(qx::FiltersOf(file.m_pGraph).size(), 2u);
    EXPECT_FALSE(CMediaFile::c_bUseZO3Rizura);
    EXPECT_EQ(ReadRun(), 0);
}

TEST_F(MediaFileOpen, InsertsTheDecoderAndTheExtraFilter)
{
    const CString path = NumberedWav(5000);
    EXPECT_FALSE(CMediaFile::FFDShowAudioFilterInstalled());
    const test::RegisteredFilter ffdshow(kFFDShowAudio.classId, {});
    EXPECT_TRUE(CMediaFile::FFDShowAudioFilterInstalled());
    // Adds 7 to each numbered frame, so the first one reads as 7 if the sound passes this filter
    // once, and as 14 if twice.
    const auto addSeven = test::MakeFilter({.process = [](BYTE* data, int bytes) {
        for (int& frame : std::span(reinterpret_cast<int*>(data), bytes / sizeof(int)))
            frame += 7;
    }});
    file.InsertAdditionalFilter(addSeven);
    // The second Open builds a new graph, into which the same extra filter must go again.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(Open(path));
        EXPECT_GT(Chain().Find("> FFDSHow Audio Decoder > Extra Filter > Wave Dump"), 0) << Chain().View();
        EXPECT_EQ(ReadRun(), 7);
    }

    // A filter that takes only an image format can't be connected to sound, and Open then fails
    // rather than leave it out.
    const auto refusing = test::MakeFilter({.inputSubtype = MEDIASUBTYPE_RGB1});
    file.InsertAdditionalFilter(refusing);
    EXPECT_FALSE(Open(path));
}

TEST_F(MediaFileOpen, ReadsOnlyTheSoundOfAVideo)
{
    // Without OpenGL, Wine's own video renderer crashes as it connects.
    const test::RegisteredFilter screen(CLSID_VideoRendererDefault,
                                        {.output = false, .inputSubtype = MEDIASUBTYPE_YV12});
    // One second of sound, copied unchanged into the video below so that its frames keep their
    // numbers.
    NumberedWav(44'100);
    folder.Run(
        "ffmpeg -v error -f lavfi -i testsrc=d=1:s=32x32:r=5 -i a.wav -c:v rawvideo -pix_fmt bgr24 -c:a copy a.avi");
    ASSERT_TRUE(Open(folder / "a.avi"));
    EXPECT_FALSE(HasVideo());
    EXPECT_EQ(ReadRun(40'000), 0);

    // Takes effect with the next Open.
    file.m_bKeepVideo = true;
    ASSERT_TRUE(Open(folder / "a.avi"));
    EXPECT_TRUE(HasVideo());
}

TEST_F(MediaFileOpen, LeavesAGraphThatOthersHoldAlive)
{
    ASSERT_TRUE(Open(NumberedWav(5000)));
    // With this reference the graph outlives Close, so Close has to empty it and can't rely on its
    // destruction.
    const CComPtr<IGraphBuilder> graph = file.m_pGraph;
    CComPtr<IBaseFilter> dump;
    FindAudioRenderer(graph, &dump);
    file.Close();
    EXPECT_TRUE(qx::FiltersOf(graph).empty());
    // Detach hands over the pointer without releasing it, so that Release can report the count.
    // Zero means that neither the graph nor the file still holds the dump.
    EXPECT_EQ(dump.Detach()->Release(), 0u);
    // Succeeds only when the source filter has closed the file.
    EXPECT_TRUE(::DeleteFileA(folder / "a.wav"));
}

TEST_F(MediaFileOpen, TracesWhenAskedTo)
{
    const CString path = NumberedWav(5000);
    ::DeleteFileA("c:\\trace.txt");
    ASSERT_TRUE(Open(path));
    EXPECT_FALSE(test::FileExists("c:\\trace.txt"));

    SwitchOn("Debug");
    ASSERT_TRUE(Open(path));
    const std::string dump = test::ReadBytes("C:\\filter.txt");
    EXPECT_TRUE(dump.starts_with("DumpGraph [") && dump.find("'Wave Dump'\r\n") != dump.npos) << dump;
    // A filter whose output won't connect makes Open fail, which puts the error line at the end of
    // the trace.
    const auto refusing = test::MakeFilter({.connectsOutput = false});
    file.InsertAdditionalFilter(refusing);
    EXPECT_FALSE(Open(path));

    const std::string trace = test::ReadBytes("c:\\trace.txt");
    EXPECT_NE(trace.find(") - " + path + "\n"), trace.npos);
    EXPECT_TRUE(std::regex_search(trace, std::regex(R"(\n\.\\wavedump\(\d+\)\n)")));
    EXPECT_TRUE(std::regex_search(trace, std::regex(R"(\n\.\\MediaFile\(\d+\) - "\d+"\n$)"))) << trace;

    // Two lines of the factory and five of the constructor.
    ::DeleteFileA("c:\\trace.txt");
    HRESULT result = S_OK;
    EXPECT_TRUE(CComPtr<CWaveDump>(static_cast<CWaveDump*>(CWaveDump::CreateInstance(nullptr, &result))));
    EXPECT_EQ(result, S_OK);
    const std::string lines = test::ReadBytes("c:\\trace.txt");
    const std::regex line(R"(\.\\wavedump\(\d+\)\n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(lines.begin(), lines.end(), line), std::sregex_iterator()), 7)
        << lines;

    // Takes out the refusing filter, which would make the last Open fail as well.
    file.InsertAdditionalFilter(nullptr);
    // Tracing is still switched on, but while this handle is open no one else can open the trace
    // file. Open must succeed all the same.
    const CFile lock("c:\\trace.txt", CFile::modeRead | CFile::shareExclusive);
    EXPECT_TRUE(Open(path));
}
