/*
 * Checks the static helpers of CMedia: time conversion, repair of a WAVE header, finding and
 * connecting filters, pin formats and the running object table. RIFF files are put together byte
 * by byte from BytesOf and Chunk, while filters come from MakeFilter or from the system. Pointers
 * that the finders return go through Owned, which releases them. Where a test declares a CMedia,
 * it stands before the COM pointers and so is destroyed after them.
 */
#include <support/Support.h>
#include <support/TestFilter.h>

#include <platform/dshow/Lookups.h>
#include <quillex/audio/GraphHelper.h>
#include <quillex/audio/Media.h>

namespace
{

// Attach takes over the reference that the pointer already carries. Building the CComPtr from the
// pointer would add a second one, which nobody would release.
template <class T>
CComPtr<T> Owned(T* pointer)
{
    CComPtr<T> owner;
    owner.Attach(pointer);
    return owner;
}

template <class T>
std::string BytesOf(const T& value)
{
    return {reinterpret_cast<const char*>(&value), sizeof value};
}

std::string Chunk(const char* id, const std::string& body)
{
    // No pad byte follows the body, so it must have an even length, as RIFF aligns chunks to two
    // bytes.
    return id + BytesOf<DWORD>(body.size()) + body;
}

// Without the extra size, the format chunk holds 16 bytes.
std::string WaveFile(WORD tag, DWORD bytesPerSecond, const std::string& fact, bool extraSize = true)
{
    // One channel of 4-bit samples at 8000 Hz. The final 2 announces the two extra bytes "xx" that
    // the next line appends; cutting at 16 bytes drops them together with the size field.
    const WAVEFORMATEX format{tag, 1, 8000, bytesPerSecond, 256, 4, 2};
    const std::string fields = extraSize ? BytesOf(format) + "xx" : BytesOf(format).substr(0, 16);
    return Chunk("RIFF", "WAVE" + Chunk("fmt ", fields) + fact + Chunk("data", std::string(10'000, 'd')));
}

} // namespace

TEST(Media, ConvertsAndFormatsTimes)
{
    EXPECT_EQ(CMedia::ReftimeFromTimeMS(1.5), 1500);
    // 300 s are 3,000,000,000 units of 100 ns, which wrap around in 32 bits: less 4,294,967,296,
    // that gives the value here.
    EXPECT_EQ(CMedia::ReftimeFromTimeSec(300.0), -1'294'967'296);
    // The argument's type picks the unit: an integer counts milliseconds, a double counts seconds.
    EXPECT_EQ(CMedia::CnvREFERENCE_TIME(300'000L), 3'000'000'000);
    EXPECT_EQ(CMedia::CnvREFERENCE_TIME(2.5), 25'000'000);
    EXPECT_EQ(CMedia::CnvTimeSec(25'000'000), 2.5);
    EXPECT_EQ(CMedia::CnvTimeMS(25'000), 2.5);

    char text[16];
    // Here a long counts milliseconds, a long long units of 100 ns and a double seconds. Negative
    // times show as zero, and surplus digits are cut, not rounded: 59,999 ms give 59.9. Minutes
    // run on past 59.
    EXPECT_STREQ(CMedia::TimeStr(-5L, text), "00:00.0");
    EXPECT_STREQ(CMedia::TimeStr(59'999L, text), "00:59.9");
    EXPECT_STREQ(CMedia::TimeStr(6'000'000L, text), "100:00.0");
    EXPECT_STREQ(CMedia::TimeStr(655'000'000LL, text), "01:05.5");
    EXPECT_STREQ(CMedia::TimeStr(59.999, text), "00:59.99");
    EXPECT_STREQ(CMedia::TimeStr(61.125, text), "01:01.12");
}

TEST(Media, RepairsOnlyTheSampleCountOfACompressedFile)
{
    const std::string stale = Chunk("fact", "1234");
    // An empty "after" means that the file must stay as it is. The repaired count is the data size
    // times the sample rate over the bytes per second: 10,000 * 8000 / 3000 = 26,666, rounded
    // down. The cut at 30 bytes falls inside the format fields.
    const struct
    {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"compressed", WaveFile(2, 3000, stale), WaveFile(2, 3000, Chunk("fact", BytesOf(26'666)))},
        {"16-byte format", WaveFile(2, 3000, stale, false), WaveFile(2, 3000, Chunk("fact", BytesOf(26'666)), false)},
        {"PCM", WaveFile(1, 3000, stale)},
        {"no rate", WaveFile(2, 0, stale)},
        {"short chunk", WaveFile(2, 3000, Chunk("fact", "12"))},
        {"no chunk", WaveFile(2, 3000, "")},
        {"cut off", WaveFile(2, 3000, stale).substr(0, 30)},
    };
    const test::TempFolder folder;
    for (const auto& [what, before, after] : cases)
    {
        test::WriteBytes(folder / "a.wav", before);
        // The result is 0 whether or not the file was changed, so only its bytes tell the cases
        // apart.
        EXPECT_EQ(CMedia::FixFACTChunk(folder / "a.wav"), 0);
        EXPECT_TRUE(test::ReadBytes(folder / "a.wav") == (after.empty() ? before : after)) << what;
    }
}

TEST(Media, FindsConnectsAndRemovesFilters)
{
    const CMedia com;
    CGraphHelper helper;
    ASSERT_EQ(helper.CreateGraph(), S_OK);
    IGraphBuilder* const graph = helper.m_pGraph;
    const auto source = test::MakeFilter({.input = false});
    graph->AddFilter(source, L"Source");
    CComPtr<IBaseFilter> sink;
    ASSERT_EQ(CMedia::AddFilterByClsid(L"Null Renderer",
                                       CGraphHelper::GUIDFromString("{C1F400A4-3F08-11D3-9F0B-006008039E37}"), &sink,
                                       graph),
              S_OK);

    CLSID sinkClass;
    sink->GetClassID(&sinkClass);
    EXPECT_EQ(CGraphHelper::StringFromGUID(&sinkClass), "{C1F400A4-3F08-11D3-9F0B-006008039E37}");
    EXPECT_EQ(Owned(CMedia::FindFilterInGraph(sinkClass, graph)).p, sink.p);
    // The name is compared without regard to case but must match as a whole, as the next check
    // shows.
    EXPECT_EQ(Owned(CMedia::FindFilterInGraph("null renderer", graph)).p, sink.p);
    EXPECT_FALSE(CMedia::FindFilterInGraph("null", graph));

    // This pin is not released here, unlike those that FindFirstPin returns.
    IPin* const output = GetOutPin(source, 0);
    EXPECT_EQ(Owned(CMedia::FindFirstPin(source, "out")).p, output);
    EXPECT_EQ(Owned(CMedia::FindFirstPin(source, PINDIR_OUTPUT, MEDIATYPE_Audio)).p, output);
    EXPECT_FALSE(CMedia::FindFirstPin(source, PINDIR_OUTPUT, MEDIATYPE_Video));
    CComPtr<IBaseFilter> renderer;
    // The sink is in the graph already, but a renderer counts only once it is connected; the same
    // call succeeds further down.
    EXPECT_EQ(FindAudioRenderer(graph, &renderer), VFW_E_NOT_CONNECTED);

    EXPECT_EQ(CMedia::ConnectTwoFilters(source, sink, graph), S_OK);
    EXPECT_EQ(test::ChainTo(sink), "Source > Null Renderer");
    EXPECT_EQ(CMedia::ConnectTwoFilters(source, sink, graph), E_FAIL) << "no output is free";
    EXPECT_EQ(FindAudioRenderer(graph, &renderer), S_OK);
    EXPECT_EQ(FindVideoRenderer(graph, &renderer), S_FALSE);

    CMedia::RemoveAllFilters(graph);
    EXPECT_TRUE(qx::FiltersOf(graph).empty());
}

TEST(Media, FindsADeviceByItsExactName)
{
    const CMedia com;
    CString first;
    // Without a name the first device is taken, and its name is handed back for the checks below.
    ASSERT_TRUE(Owned(CMedia::FindFilter(CLSID_AudioRendererCategory, nullptr, &first)));
    EXPECT_TRUE(Owned(CMedia::FindFilter(CLSID_AudioRendererCategory, first, nullptr)));
    // MakeUpper changes the string itself, so this check has to come last. Unlike the search in a
    // graph, this one heeds case.
    EXPECT_FALSE(CMedia::FindFilter(CLSID_AudioRendererCategory, first.MakeUpper(), nullptr));
}

TEST(Media, SetsOnlyWaveFormatsAndSaysWhetherItDid)
{
    const auto filter = test::MakeFilter();
    // The arguments are channels, rate and bits, whereas PcmType takes channels, bits and rate.
    EXPECT_TRUE(CMedia::SetOutputFormat(filter, 1, 8000, 8));
    AM_MEDIA_TYPE* type = nullptr;
    CComQIPtr<IAMStreamConfig>(GetOutPin(filter, 0))->GetFormat(&type);
    // GetFormat allocates the media type, and the caller has to free it.
    const qx::UniqueMediaType owner(type);
    EXPECT_EQ(BytesOf(test::WaveFormatOf(*type)), BytesOf(test::WaveFormatOf(test::PcmType(1, 8, 8000))));
    EXPECT_TRUE(CMedia::SetPinFormat(GetOutPin(filter, 0), type));
    EXPECT_FALSE(CMedia::SetPinFormat(GetInPin(filter, 0), type));

    CMediaType video = test::PcmType();
    video.formattype = FORMAT_VideoInfo;
    CMediaType tooShort = test::PcmType();
    // 14 bytes end just before the field for the bits per sample.
    tooShort.SetFormat(tooShort.pbFormat, 14);
    for (const test::FilterOptions& options :
         {test::FilterOptions{.type = video}, {.type = tooShort}, {.setFormatResult = E_FAIL}, {.output = false}})
        EXPECT_FALSE(CMedia::SetOutputFormat(test::MakeFilter(options), 1, 8000, 8));
}

TEST(Media, HandsOutTheLastCapabilityWithFalse)
{
    // A pointer that is not null, to show that the call itself sets it to null when the pin has no
    // capabilities.
    auto* type = reinterpret_cast<AM_MEDIA_TYPE*>(1);
    EXPECT_FALSE(CMedia::EnumPinCaps(GetOutPin(test::MakeFilter(), 0), &type));
    EXPECT_FALSE(type);

    const auto filter = test::MakeFilter({.capabilities = {test::PcmType(1), test::PcmType(2), test::PcmType(3)}});
    // Each call gives the next capability, and the place is kept between calls. True means that
    // more follow: the third type comes with false, and the call after it starts over. The type
    // must be freed in either case.
    for (const int channels : {1, 2, 3, 1, 2, 3})
    {
        EXPECT_EQ(CMedia::EnumPinCaps(GetOutPin(filter, 0), &type), channels < 3);
        EXPECT_EQ(test::WaveFormatOf(*qx::UniqueMediaType(type)).nChannels, channels);
    }
}

TEST(Media, ShowsAGraphInTheRunningObjectTable)
{
    const CMedia com;
    CGraphHelper helper;
    helper.CreateGraph();
    CString name;
    // Must be spelled exactly as the code under test does it, with the graph's address and the
    // process id in hexadecimal, or the moniker finds nothing.
    name.Format("FilterGraph %08x pid %08x", helper.m_pGraph.p, ::GetCurrentProcessId());
    CComPtr<IMoniker> moniker;
    ::CreateItemMoniker(L"!", name.Wide().c_str(), &moniker);
    CComPtr<IRunningObjectTable> table;
    ASSERT_EQ(::GetRunningObjectTable(0, &table), S_OK);

    EXPECT_EQ(CMedia::dbg_AddToRot(helper.m_pGraph), S_OK);
    EXPECT_EQ(table->IsRunning(moniker), S_OK);
    CMedia::dbg_RemoveFromRot();
    EXPECT_EQ(table->IsRunning(moniker), S_FALSE);

    {
        CGraphHelper second;
        // The helper still holds the graph when this scope ends, so the entry vanishes because of
        // the second object's destruction and not because the graph is gone.
        second.SetFilterGraph(helper.m_pGraph);
        EXPECT_EQ(second.AddToRot(), S_OK);
        EXPECT_EQ(table->IsRunning(moniker), S_OK);
    }
    EXPECT_EQ(table->IsRunning(moniker), S_FALSE);
}
