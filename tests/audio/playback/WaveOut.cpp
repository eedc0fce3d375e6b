/*
 * Plays numbered frames through CPlaybackManager and directly through CWaveOut, checking which
 * calls are refused, which sample index is reported and when buffers and threads go away. The
 * manager tests follow owners from Open through AddBuffer and Flush to Close. A CWaveOut does its
 * work on a thread of its own, so the tests wait for a condition or for that thread before they
 * judge the result.
 */
#include "Recorder.h"

#include <quillex/audio/PlaybackManager.h>
#include <support/Support.h>

using namespace test;

namespace
{

// Just the addresses count, as two different owners.
int g_first, g_second;

// Looks into the queues, which only a derived class may.
class OpenWaveOut : public CWaveOut
{
public:
    // The test makes this object with plain new, not through CreateNew, so the thread has to be
    // started here.
    OpenWaveOut() { CreateThread(); }
    using CWaveOut::m_doneQueue;
    using CWaveOut::m_outList;
};

TEST(PlaybackManager, RefusesEverythingUntilOpenAndThenServesOneOwner)
{
    CPlaybackManager manager;
    Samples sound = NumberedFrames(1024);
    EXPECT_EQ(manager.GetLastPlayedSampleIndex(), -1);
    EXPECT_FALSE(manager.AddBuffer(sound.data(), 1024, 0));
    EXPECT_FALSE(manager.Close(false));
    EXPECT_FALSE(manager.Open(WAVEFORMATEX{.wFormatTag = 0x7777, .cbSize = 18}, &g_first));
    EXPECT_EQ(manager.GetOwner(), nullptr);

    ASSERT_TRUE(manager.Open(PcmFormat(), &g_first));
    EXPECT_FALSE(manager.Open(PcmFormat(), &g_second));
    EXPECT_EQ(manager.GetOwner(), &g_first);
    manager.Flush(5000);
    EXPECT_TRUE(manager.Close(false));
    EXPECT_EQ(manager.GetLastPlayedSampleIndex(), 5000);

    Recorder recorder;
    // The 1024 frames start at index 100, so the index ends at 1124 and does not count on from the
    // flushed 5000.
    EXPECT_TRUE(manager.AddBuffer(sound.data(), 1024, 100)) << "opens the device again";
    EXPECT_TRUE(WaitUntil([&] { return manager.GetLastPlayedSampleIndex() == 1124; }));
    EXPECT_EQ(StretchesOf(recorder.Sound()), "0-1023");
    EXPECT_TRUE(manager.Open(PcmFormat(), &g_second));
}

TEST(PlaybackManager, CountsWholeBuffersAndWaitsForRoom)
{
    const qx::ScopedValue limit(CWaveOut::c_nMaxBuffersOut, 2);
    constexpr int kFrames = 30'000;
    Samples sound = NumberedFrames(kFrames);
    CPlaybackManager manager;
    ASSERT_TRUE(manager.Open(PcmFormat(), &g_first));
    manager.AddBuffer(sound.data(), kFrames, 0);
    manager.AddBuffer(sound.data(), kFrames, kFrames);
    EXPECT_EQ(manager.GetLastPlayedSampleIndex(), 2 * kFrames) << "nothing has come back yet";
    // Two buffers are out and two is the limit, so this call has to wait for the first to come
    // back. The index then drops from the queued end, 60,000, to what has been played, 30,000.
    manager.AddBuffer(sound.data(), kFrames, 2 * kFrames);
    EXPECT_EQ(manager.GetLastPlayedSampleIndex(), kFrames);

    manager.Flush(7);
    EXPECT_FALSE(manager.HasBuffersOut());
    EXPECT_EQ(manager.GetLastPlayedSampleIndex(), 7);
    // -1 names no position, so the index becomes the end of all three buffers, 90,000.
    manager.Flush(-1);
    EXPECT_EQ(manager.GetLastPlayedSampleIndex(), 3 * kFrames);
}

TEST(WaveOut, RefusesBadBuffersAndEndsItsThreadOnDelete)
{
    CWaveOut* const out = CWaveOut::CreateNew();
    // Opened before Delete, because a handle can still be waited on after its thread has ended.
    const qx::UniqueHandle thread(::OpenThread(SYNCHRONIZE, FALSE, out->m_nThreadID));
    Samples sound = NumberedFrames(kCdRate);
    EXPECT_TRUE(out->CloseWaveDevice());
    EXPECT_FALSE(out->AddBuffer(sound.data(), 10, new CWaveOutUserData)) << "no format yet";

    ASSERT_TRUE(out->SetFormat(PcmFormat(22'050)));
    EXPECT_EQ(out->GetFormat().nSamplesPerSec, 22'050u);
    EXPECT_FALSE(out->AddBuffer(sound.data(), 10, nullptr));
    EXPECT_FALSE(out->AddBuffer(sound.data(), -1, new CWaveOutUserData));
    // At four bytes a frame, this count would wrap to a size of 4 in 32 bits.
    EXPECT_FALSE(out->AddBuffer(sound.data(), 0x4000'0001, new CWaveOutUserData));
    EXPECT_EQ(out->GetBuffersOut(), 0);

    EXPECT_TRUE(out->AddBuffer(sound.data(), kCdRate, new CWaveOutUserData));
    out->Delete();
    EXPECT_EQ(::WaitForSingleObject(thread.Get(), kDeadline), WAIT_OBJECT_0);
}

TEST(WaveOut, DeletesOnlyABufferThatHasComeBack)
{
    auto* const out = new OpenWaveOut;
    const qx::ScopeExit end([out] { out->Delete(); });
    // Adds nothing; when the call returns, the thread has also dealt with the DeleteBuffer
    // requests made before it.
    const auto awaitThread = [out] { out->AddBuffer(nullptr, 0, nullptr); };
    Samples sound = NumberedFrames(kCdRate);
    ASSERT_TRUE(out->OpenWaveDevice(PcmFormat()));
    ASSERT_TRUE(out->AddBuffer(sound.data(), kCdRate, new CWaveOutUserData{42}));
    WAVEHDR* const header = out->m_outList.at(0);

    out->DeleteBuffer(header);
    awaitThread();
    EXPECT_EQ(out->m_outList.size(), 1u);

    ASSERT_TRUE(WaitUntil([out] { return out->GetBuffersOut() == 0; }));
    out->DeleteBuffer(header);
    // The header is already gone by now, so a repeated request must find nothing and leave the
    // count at 0.
    out->DeleteBuffer(header);
    awaitThread();
    EXPECT_TRUE(out->m_outList.empty() && out->m_doneQueue.empty());
    EXPECT_EQ(out->GetBuffersOut(), 0);
    EXPECT_EQ(out->GetLastPlayedSampleIndex(), 42);
}

} // namespace
