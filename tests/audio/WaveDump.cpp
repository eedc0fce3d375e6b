/*
 * Plays generated sound through the wave dump filter in real DirectShow graphs and checks the
 * files, levels and callbacks that come out. The fixture keeps one filter alive while Play builds
 * a new graph around it for each sound, so settings such as the file name and the flags are made
 * on the dump before Play. The last two tests leave the fixture aside and treat the library as a
 * COM server, once through the registry and a second program, once through its exported functions.
 */
#include <support/Sound.h>
#include <support/Support.h>
#include <support/TestFilter.h>

#include <platform/dshow/Lookups.h>
#include <quillex/audio/GraphHelper.h>
#include <quillex/audio/Media.h>
#include <quillex/audio/WaveDump.h>

#include <mmreg.h>
#include <shlwapi.h>

namespace
{

class WaveDump : public testing::Test
{
protected:
    IPin* Input() const { return GetInPin(filter, 0); }

    // Leaves the dump connected.
    void Play(const CMediaType& type, const std::string& data)
    {
        // The dump may still be connected in the graph of an earlier call, so that graph goes
        // first. The filter itself survives because the fixture holds it.
        helper.Unload(true);
        helper.CreateGraph();
        helper.AddFilter(test::MakeFilter({.input = false, .type = type, .data = data}), false);
        helper.AddFilter(filter, true);
        ASSERT_TRUE(qx::PeerOf(Input()));
        helper.Run(false);
        LONG event = 0;
        // If the deadline passes first, event does not become EC_COMPLETE and the next check fails
        // instead of the test hanging.
        helper.m_pEvent->WaitForCompletion(test::kDeadline, &event);
        EXPECT_EQ(event, EC_COMPLETE);
        helper.ForceStop();
    }

    // The order of these members matters: CreateInstance writes to result, and filter is obtained
    // from dump. Destruction runs backwards, so the helper goes before the filter and com goes
    // last, after the interface pointers have been released.
    const CMedia com;
    const test::TempFolder folder;
    HRESULT result = S_OK;
    const CComPtr<CWaveDump> dump = static_cast<CWaveDump*>(CWaveDump::CreateInstance(nullptr, &result));
    const CComQIPtr<IBaseFilter> filter{dump->GetOwner()};
    CGraphHelper helper;
};

template <class Change>
CMediaType Changed(Change change)
{
    CMediaType type = test::PcmType();
    change(type);
    return type;
}

CMediaType Extensible(int channels, const GUID& subFormat)
{
    CMediaType type = test::PcmType(channels);
    WAVEFORMATEXTENSIBLE format{test::WaveFormatOf(type), {16}, 0, subFormat};
    // The tag changes only after the plain format has been copied in, so the other fields stay
    // those of ordinary 16-bit PCM.
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    type.SetFormat(&format, sizeof format);
    return type;
}

// Runs a command to its end. It is taken by value because CreateProcessA asks for a buffer that is
// not const.
DWORD ExitCodeOf(CString command)
{
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION started{};
    EXPECT_TRUE(::CreateProcessA(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &started));
    const qx::UniqueHandle process(started.hProcess), thread(started.hThread);
    ::WaitForSingleObject(process.Get(), INFINITE);
    // If the program cannot be started, this value of 259 remains, which matches neither of the
    // codes that the callers expect.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

} // namespace

TEST_F(WaveDump, AcceptsOnlyConsistentIntegerPcm)
{
    const struct
    {
        const char* what;
        CMediaType type;
        // The bytes per frame of the format that the dump keeps, or 0, by omission, for a type
        // that it must refuse. Stereo of 32 bits arrives with 8 bytes a frame but is stored as 16
        // bits, hence 4.
        int storedAlign;
    } cases[] = {
        {"8 bits", test::PcmType(1, 8), 1},
        {"six channels", test::PcmType(6), 12},
        {"32 bits", test::PcmType(2, 32), 4},
        {"extensible", Extensible(1, MEDIASUBTYPE_PCM), 2},
        {"extensible, six channels", Extensible(6, MEDIASUBTYPE_PCM)},
        {"extensible float", Extensible(2, MEDIASUBTYPE_IEEE_FLOAT)},
        {"24 bits", test::PcmType(2, 24)},
        {"no channels", test::PcmType(0)},
        {"false block align", Changed([](auto& type) { test::WaveFormatOf(type).nBlockAlign = 2; })},
        {"float", Changed([](auto& type) { test::WaveFormatOf(type).wFormatTag = WAVE_FORMAT_IEEE_FLOAT; })},
        {"short extensible", Changed([](auto& type) { test::WaveFormatOf(type).wFormatTag = WAVE_FORMAT_EXTENSIBLE; })},
        {"short block", Changed([](auto& type) { type.cbFormat = 14; })},
        // Wine's MP3 decoder says so at times.
        {"said to vary in size", Changed([](auto& type) { type.bFixedSizeSamples = FALSE; }), 4},
        {"video", Changed([](auto& type) { type.majortype = MEDIATYPE_Video; })},
    };
    for (const auto& [what, type, storedAlign] : cases)
    {
        // A refused type must leave the format of the previous accepted one in place, so the cases
        // depend on their order.
        const int before = dump->GetFormat().nBlockAlign;
        EXPECT_EQ(Input()->QueryAccept(&type), storedAlign ? S_OK : S_FALSE) << what;
        EXPECT_EQ(dump->GetFormat().nBlockAlign, storedAlign ? storedAlign : before) << what;
        EXPECT_EQ(dump->GetFormat().wFormatTag, WAVE_FORMAT_PCM) << what;
    }

    Play(test::PcmType(), "1234");
    const CMediaType other = test::PcmType(1, 8);
    EXPECT_EQ(Input()->QueryAccept(&other), S_OK);
    EXPECT_EQ(dump->GetFormat().nBlockAlign, 4) << "a query must not change a live format";
}

TEST_F(WaveDump, Writes32BitsAs16AndCompletesTheFileThatItReplaces)
{
    // Samples are divided by 65,536 and cut towards zero: -65535 becomes 0, where a shift by 16
    // bits would give -1, and -65536 becomes -1.
    const int wide[] = {INT_MAX, INT_MIN, -65535, -65536};
    ASSERT_EQ(dump->SetFileName(folder / "first", nullptr), S_OK);
    dump->m_bWriteFile = true;
    Play(test::PcmType(1, 32, 8000), std::string(reinterpret_cast<const char*>(wide), sizeof wide));
    // Naming another file finishes the first one, even though the new one cannot be created. The
    // dump remains connected at this point, so the checks below read a file that no CloseFile call
    // has completed.
    EXPECT_EQ(dump->SetFileName(L"Q:\\nowhere\\second.wav", nullptr), E_FAIL);

    EXPECT_EQ(test::DecodeWithFFmpeg(folder, "first"), (test::Samples{32767, -32768, 0, -1}));
    EXPECT_EQ(folder.Run("ffprobe -v error -show_entries stream=sample_rate,channels,duration_ts -of csv=p=0 first"),
              "8000,1,4\n");
    LPOLESTR name = nullptr;
    // The name that failed is reported all the same, in memory that the caller has to free.
    EXPECT_EQ(dump->GetCurFile(&name, nullptr), S_OK);
    EXPECT_STREQ(name, L"Q:\\nowhere\\second.wav");
    ::CoTaskMemFree(name);
}

TEST_F(WaveDump, ChoosesItsWriterByTheExtension)
{
    const std::string tone = test::BytesOf(test::Tone(440, 20'000));
    const auto written = [&](const char* name, const CMediaType& type) {
        EXPECT_EQ(dump->SetFileName(folder / name, nullptr), S_OK);
        Play(type, tone);
        // Play leaves the dump connected, so the file has to be closed before its bytes are
        // compared.
        dump->CloseFile();
        return test::ReadBytes(folder / name);
    };
    EXPECT_EQ(written("a.bin", test::PcmType()), "") << "the write flag is clear";

    dump->m_bWriteFile = true;
    // In the image each 2352 bytes of sound are followed by 96 others, so the second block of
    // sound starts at 2352 + 96 = 2448.
    EXPECT_TRUE(written("a.bin", test::PcmType()).substr(2448, 2352) == tone.substr(2352, 2352));
    // The name is the same as before, so an empty result also shows that the earlier image has
    // been replaced.
    EXPECT_EQ(written("a.bin", test::PcmType(1)), "") << "a disc image has no mono";
    // The capital letters must select the MP3 writer too. A quarter of the size rules out plain
    // PCM, and the decoded pitch shows that the sound survived.
    EXPECT_LT(written("a.MP3", test::PcmType()).size(), tone.size() / 4);
    EXPECT_NEAR(test::MeasureFrequency(test::DecodeWithFFmpeg(folder, "a.MP3")), 440, 20);
}

TEST_F(WaveDump, MeasuresTheFirstTwoChannelsAndCallsBack)
{
    std::string seen;
    dump->m_pUserValue = &seen;
    // A lambda without captures converts to a plain function pointer, so the string has to travel
    // through m_pUserValue.
    dump->m_pSampleCallback = [](void* data, int bytes, IMediaSample*, void* user) {
        static_cast<std::string*>(user)->append(static_cast<char*>(data), bytes);
    };
    const auto levels = [&] {
        std::pair<int, int> peaks;
        dump->GetLevels(peaks.first, peaks.second);
        return peaks;
    };
    // Three frames of three channels. The callback gets all of it, but the 30,000 in the third
    // channel must not show in the levels.
    const std::string frames = test::BytesOf(test::Samples{1, 2, 30'000, 3, 4, 30'000, -32'768, -7, 30'000});
    Play(test::PcmType(3), frames);
    EXPECT_EQ(seen, frames);
    EXPECT_EQ(levels(), std::pair(0, 0));

    dump->m_bCalculateLevels = true;
    Play(test::PcmType(3), frames);
    // The peak of -32,768 is reported as 32,768, which would not fit into 16 bits. Asking twice
    // gives the same answer, so reading does not reset the levels; the next Play does.
    EXPECT_EQ(levels(), std::pair(32'768, 7));
    EXPECT_EQ(levels(), std::pair(32'768, 7));
    Play(test::PcmType(1), test::BytesOf(test::Samples{5}));
    EXPECT_EQ(levels(), std::pair(5, 0));
}

TEST(ComServer, ServesTheFilterToAnotherProgramWhileRegistered)
{
    const CMedia com;
    const test::TempFolder folder;
    test::WriteWav(folder / "a.wav", test::Noise(10'000));
    const CString library = test::BesideProgram("quillex.dll");
    const CString host = '"' + test::BesideProgram("wave_dump_host.exe") + "\" \"" + folder / "a.wav" + '"';
    const auto listed = [] {
        CComPtr<IBaseFilter> filter;
        // Attach takes over the reference that FindFilter returns without adding another.
        filter.Attach(CMedia::FindFilter(CLSID_LegacyAmFilterCategory, "QV wavedump filter", nullptr));
        return filter != nullptr;
    };

    ASSERT_EQ(ExitCodeOf("regsvr32 /s \"" + library + '"'), 0u);
    // Zeros at the start leave an empty string if the key cannot be read, and the comparison with
    // the library's path then fails.
    char server[MAX_PATH] = {};
    DWORD size = sizeof server;
    ::SHGetValueA(HKEY_CLASSES_ROOT, "CLSID\\{83F2E975-5A93-45A2-BFF7-38C4BFF1F13C}\\InprocServer32", nullptr, nullptr,
                  server, &size);
    EXPECT_STRCASEEQ(server, library);
    EXPECT_TRUE(listed());
    EXPECT_EQ(ExitCodeOf(host), 0u);

    ASSERT_EQ(ExitCodeOf("regsvr32 /s /u \"" + library + '"'), 0u);
    EXPECT_FALSE(listed());
    // The host returns 1 when it cannot create its objects, and 2 or 3 for failures later on, so
    // this code shows that the class can no longer be created.
    EXPECT_EQ(ExitCodeOf(host), 1u);
}

TEST(ComServer, AggregatesAndKnowsWhenItIsInUse)
{
    const HMODULE library = ::GetModuleHandleA("quillex.dll");
    const auto getClassObject = qx::FindFunction<decltype(&DllGetClassObject)>(library, "DllGetClassObject");
    const auto canUnloadNow = qx::FindFunction<decltype(&DllCanUnloadNow)>(library, "DllCanUnloadNow");
    ASSERT_TRUE(getClassObject && canUnloadNow);
    // The answer depends on the objects alive in the whole process, so the counts below mean
    // something only if it starts at S_OK.
    EXPECT_EQ(canUnloadNow(), S_OK) << "an earlier test has leaked a filter";

    CComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject(CLSID_FilterGraph, IID_PPV_ARGS(&factory)), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(CLSID_WaveDump, IID_PPV_ARGS(&factory)), S_OK);
    const CComQIPtr<IUnknown> outer(test::MakeFilter());
    CComPtr<IUnknown> inner;
    // Under aggregation COM allows only IUnknown to be requested here. This inner pointer controls
    // the lifetime of the dump, while the dump's other interfaces pass identity queries on to the
    // outer object, as the next check shows.
    ASSERT_EQ(factory->CreateInstance(outer, IID_PPV_ARGS(&inner)), S_OK);
    EXPECT_EQ(CComQIPtr<IUnknown>(CComQIPtr<IMediaSeeking>(inner).p).p, outer.p);
    // With the factory gone, only the aggregated filter keeps the library in use, so its release
    // must turn S_FALSE into S_OK.
    factory.Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    inner.Release();
    EXPECT_EQ(canUnloadNow(), S_OK);
}
