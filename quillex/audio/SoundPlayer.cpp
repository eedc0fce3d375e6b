// Transport, the end of the stream, and fades.
#include "SoundPlayer.h"

#include "HelperThreads.h"

#include <platform/dshow/Lookups.h>

#include <algorithm>

namespace
{

// Drives the finished graph: runs, pauses, seeks and fades it, and notices when its stream ends.
// Play ends the previous watching thread, runs the range under m_lock and starts a new watcher.
// That thread sleeps until the graph reports an end, calls the completion callback without holding
// m_lock, and then either runs the range again or sets m_bEnded. Fades change the graph's volume
// in steps, on the caller's thread or on a helper thread. The stop event of each helper is checked
// again after a wait, so that a thread told to stop does not touch a newer run.
constexpr double kEndOfFile = 99'999'999.0;
constexpr double kAssumedSampleRate = 44'100.0;
constexpr LONG kStateTimeout = 30;
constexpr LONG kSettleTimeout = 10;
constexpr int kRunSettleTries = 10;
constexpr int kStopSettleTries = 200;
constexpr DWORD kFadeStepMilliseconds = 100;

// Waits for the transition to finish, whatever the state, for at most 10 tries of 10 ms, or about
// 100 ms. Play goes on either way.
void LetRunSettle(IMediaControl& control)
{
    OAFilterState state;
    for (int tries = 0; tries < kRunSettleTries; ++tries)
    {
        if (control.GetState(kSettleTimeout, &state) == S_OK)
            return;
    }
}

// A graph that is not ready stops some time later, which could be after the next Play.
void LetStopSettle(IMediaControl& control)
{
    OAFilterState state;
    // At most 200 polls, 10 ms apart, so about two seconds, during which Stop holds the lock.
    for (int tries = 0; tries < kStopSettleTries; ++tries)
    {
        if (FAILED(control.GetState(0, &state)) || state == State_Stopped)
            return;
        ::Sleep(kSettleTimeout);
    }
}

// Empties the queue, and gives the last event in it that ends a stream, or 0.
LONG TakeEndingEvent(IMediaEvent& events)
{
    // A later ending replaces an earlier one: EC_ERRORABORT followed by EC_COMPLETE gives
    // EC_COMPLETE.
    LONG ending = 0;
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
    while (events.GetEvent(&code, &param1, &param2, 0) == S_OK)
    {
        // Due for each event taken from the queue, wanted or not, as its parameters may own
        // memory.
        events.FreeEventParams(code, param1, param2);
        if (code == EC_COMPLETE || code == EC_USERABORT || code == EC_ERRORABORT)
            ending = code;
    }
    return ending;
}

// The unsigned subtraction stays right when the tick count wraps: from 100 ms before the wrap to
// 100 ms after it gives 0.2.
double SecondsSince(DWORD ticks)
{
    return (::GetTickCount() - ticks) / 1000.0;
}

} // namespace

CSoundPlayer::CSoundPlayer()
    : m_pCompletionThreads(std::make_unique<CHelperThreads>()), m_pFadeThreads(std::make_unique<CHelperThreads>())
{}

CSoundPlayer::~CSoundPlayer()
{
    Unload();
}

bool CSoundPlayer::Play(bool loop)
{
    KillWaitForCompletionThread();
    HRESULT result;
    {
        const CAutoLock lock(&m_lock);
        m_bLoop = loop;
        m_bEnded = false;
        result = RunRange();
        // S_FALSE means that the graph has accepted the command but is still on its way to
        // running.
        if (result == S_FALSE)
            LetRunSettle(*m_graph.m_pControl);
    }
    // Started even after a failed run: m_bRunFailed makes the watcher see a failure at once, so
    // the callback still comes and the player counts as ended.
    StartWaitForCompletionThread();
    return SUCCEEDED(result);
}

HRESULT CSoundPlayer::RunRange()
{
    // The end of an earlier run, which nobody awaited, must not count for this one.
    if (m_graph.m_pEvent)
        TakeEndingEvent(*m_graph.m_pEvent);
    const HRESULT result = m_graph.Run(false);
    // A graph without a connected renderer counts as failed here, although Play may still return
    // true.
    m_bRunFailed = FAILED(result) || !m_bRendersAnything;
    return result;
}

bool CSoundPlayer::PlayRange(double start, double end, bool loop)
{
    // Ended before the range changes, or a looping watcher could run the new range by itself ahead
    // of Play.
    KillWaitForCompletionThread();
    {
        const CAutoLock lock(&m_lock);
        // A negative end becomes a time far beyond the file, while an end of 0 is taken literally.
        m_graph.SetRange(std::max(start, 0.0), end < 0 ? kEndOfFile : end);
    }
    return Play(loop);
}

bool CSoundPlayer::Pause()
{
    const CAutoLock lock(&m_lock);
    return SUCCEEDED(m_graph.Pause());
}

bool CSoundPlayer::Stop()
{
    const CAutoLock lock(&m_lock);
    // Keeps the watcher, which is not ended here, from running the range again if the stream ends
    // at about the same time.
    m_bLoop = false;
    const HRESULT result = m_graph.Stop();
    if (result == S_FALSE)
        LetStopSettle(*m_graph.m_pControl);
    return SUCCEEDED(result);
}

HRESULT CSoundPlayer::Seek(double seconds)
{
    const CAutoLock lock(&m_lock);
    return m_graph.m_pGraph ? m_graph.SetPosition(seconds) : E_FAIL;
}

bool CSoundPlayer::SetPosition(double seconds)
{
    return SUCCEEDED(Seek(seconds));
}

bool CSoundPlayer::SetPosition(int samples)
{
    // 22,050 samples become 0.5 seconds.
    return SetPosition(samples / kAssumedSampleRate);
}

bool CSoundPlayer::SetPositionInSeconds(double seconds)
{
    return SetPosition(seconds);
}

double CSoundPlayer::GetPosition()
{
    const CAutoLock lock(&m_lock);
    return m_graph.GetCurrentPosition();
}

double CSoundPlayer::GetPositionInSeconds()
{
    return GetPosition();
}

double CSoundPlayer::GetLength()
{
    const CAutoLock lock(&m_lock);
    return m_graph.GetLength();
}

void CSoundPlayer::SetVolume(double volume)
{
    const CAutoLock lock(&m_lock);
    // Kept so that the next file loaded and later fades use the same volume.
    m_dVolume = volume;
    m_graph.SetVolume(volume);
}

bool CSoundPlayer::IsInState(FILTER_STATE state)
{
    const CAutoLock lock(&m_lock);
    OAFilterState actual;
    return !m_bEnded && m_graph.m_pControl && SUCCEEDED(m_graph.m_pControl->GetState(kStateTimeout, &actual)) &&
           actual == state;
}

bool CSoundPlayer::IsPlaying()
{
    return IsInState(State_Running);
}

bool CSoundPlayer::IsPaused()
{
    return IsInState(State_Paused);
}

int CSoundPlayer::GetStatus()
{
    // Held over both questions, so that the watcher cannot change m_bEnded between them. The same
    // thread may enter the lock again, as IsInState does.
    const CAutoLock lock(&m_lock);
    if (IsPlaying())
        return kPlayerPlaying;
    return IsPaused() ? kPlayerPaused : kPlayerStopped;
}

// The end of the stream

void CSoundPlayer::StartWaitForCompletionThread()
{
    m_pCompletionThreads->Start([this] { WaitForCompletionThread(); });
}

void CSoundPlayer::KillWaitForCompletionThread()
{
    m_pCompletionThreads->End();
}

void CSoundPlayer::WaitForCompletionThread()
{
    const HANDLE stop = m_pCompletionThreads->StopEvent();
    for (StreamEnd end; (end = AwaitStreamEnd(stop)) != StreamEnd::kNotAwaited;)
    {
        // A Play, PlayRange or Unload since the end was seen has told this thread to stop.
        const bool calledBack = m_pCompletionThreads->RunUnlessStopped([this] {
            if (m_pCompletionCallback)
                AfxCallGuarded([this] { m_pCompletionCallback(EC_COMPLETE, 0, 0, m_pCompletionUser); });
        });
        if (!calledBack)
            return;

        const CAutoLock lock(&m_lock);
        // The callback may have started something else, which this thread must leave alone.
        if (IsSet(stop))
            return;
        // Only a stream that played to its end is repeated. Repeating a failure could go round
        // without a pause, calling back each time.
        if (!m_bLoop || end != StreamEnd::kComplete)
        {
            m_bEnded = true;
            return;
        }
        // The result needs no check here: a failure sets m_bRunFailed, so the next wait gives
        // kFailed and the loop ends after one more callback.
        RunRange();
    }
}

CSoundPlayer::StreamEnd CSoundPlayer::AwaitStreamEnd(HANDLE stop)
{
    CComPtr<IMediaEventEx> events;
    OAEVENT queued = 0;
    {
        const CAutoLock lock(&m_lock);
        // This copy holds a reference of its own, because the wait below runs without the lock.
        events = m_graph.m_pEvent;
        if (!events || IsSet(stop))
            return StreamEnd::kNotAwaited;
        if (m_bRunFailed || FAILED(events->GetEventHandle(&queued)))
            return StreamEnd::kFailed;
    }

    // The stop event comes first because the lowest index wins when both are signalled.
    const HANDLE handles[] = {stop, reinterpret_cast<HANDLE>(queued)};
    // A stop or a failed wait leaves the loop and gives kNotAwaited. Events that end nothing are
    // drained, and the wait begins again.
    while (::WaitForMultipleObjects(std::size(handles), handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
    {
        if (const LONG ending = TakeEndingEvent(*events); ending != 0 && !IsSet(stop))
            return ending == EC_COMPLETE ? StreamEnd::kComplete : StreamEnd::kFailed;
    }
    return StreamEnd::kNotAwaited;
}

// Fades

void CSoundPlayer::FadeIn(double seconds)
{
    Fade(kFadeIn, seconds, false);
}

void CSoundPlayer::FadeOut(double seconds)
{
    Fade(kFadeOut, seconds, false);
}

void CSoundPlayer::FadeInNoWait(double seconds)
{
    StartFade(kFadeIn, seconds);
}

void CSoundPlayer::FadeOutNoWait(double seconds)
{
    StartFade(kFadeOut, seconds);
}

void CSoundPlayer::StartFade(FadeMode mode, double seconds)
{
    // Done before taking the lock: a running fade needs the lock for each step and could not
    // finish while this thread held it.
    KillFadeThread();
    {
        const CAutoLock lock(&m_lock);
        m_dFadeSeconds = seconds;
        m_fadeMode = mode;
    }
    m_pFadeThreads->Start([this] { FadeThread(); });
}

void CSoundPlayer::KillFadeThread()
{
    m_pFadeThreads->End();
}

void CSoundPlayer::FadeThread()
{
    // Mode and length are read together under the lock, as StartFade wrote them. Without an
    // earlier StartFade the mode is kNoFade, and nothing happens.
    const auto [mode, seconds] = [this] {
        const CAutoLock lock(&m_lock);
        return std::pair(m_fadeMode, m_dFadeSeconds);
    }();
    if (mode != kNoFade)
        Fade(mode, seconds, true);
}

// The steps go to the graph alone, so the player's own volume survives a fade that is cut short.
void CSoundPlayer::Fade(FadeMode mode, double seconds, bool resume)
{
    const HANDLE stop = m_pFadeThreads->StopEvent();
    double volume;
    {
        const CAutoLock lock(&m_lock);
        volume = m_dVolume;
        if (mode == kFadeIn)
        {
            m_bEnded = false;
            // Silenced before the run, or the start would be heard at the old volume.
            m_graph.SetVolume(0.0);
            m_graph.Run(resume);
        }
    }

    const DWORD started = ::GetTickCount();
    // With zero or negative seconds no step is taken, so the division below never meets a zero.
    for (double elapsed = 0.0; elapsed < seconds; elapsed = SecondsSince(started))
    {
        {
            const CAutoLock lock(&m_lock);
            // Half a second into a two-second fade at volume 0.8, a fade-in stands at 0.2 and a
            // fade-out at 0.6.
            m_graph.SetVolume((mode == kFadeIn ? elapsed : seconds - elapsed) / seconds * volume);
        }
        // Also serves as the pause between steps. A fade that is stopped leaves the graph at its
        // last step and does not pause it.
        if (IsSet(stop, kFadeStepMilliseconds))
            return;
    }

    const CAutoLock lock(&m_lock);
    // Paused before the volume comes back, so that the restored volume is not heard.
    if (mode == kFadeOut)
        m_graph.Pause();
    m_graph.SetVolume(volume);
}
