/*
 * Runs message-loop threads and a plain worker, and checks who owns the thread object in each
 * case. Adder adds posted amounts to a shared sum and signals an event from its destructor, so the
 * test reads the sum only after the adding is done. The worker's object is kept by the test
 * instead.
 */
#include <support/Support.h>

#include <afxmt.h>

namespace
{

class Adder : public CWinThread
{
    DECLARE_DYNCREATE(Adder)
public:
    ~Adder() override { deleted.SetEvent(); }
    BOOL InitInstance() override { return AfxGetThread() == this; }

    static inline int sum = 0;
    static inline CEvent deleted;

private:
    void OnAdd(WPARAM amount, LPARAM) { sum += amount; }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(Adder, CWinThread)

BEGIN_MESSAGE_MAP(Adder, CWinThread)
    ON_THREAD_MESSAGE(WM_APP, &Adder::OnAdd)
END_MESSAGE_MAP()

TEST(Thread, TakesMessagesAtOnceAndDeletesItself)
{
    for (int round = 1; round <= 20; ++round)
    {
        CWinThread* const thread = AfxBeginThread(RUNTIME_CLASS(Adder));
        // The thread's queue must exist by the time AfxBeginThread returns, or this post fails.
        ASSERT_TRUE(thread->PostThreadMessage(WM_APP, 2, 0));
        ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 0, 0));
        ASSERT_TRUE(Adder::deleted.Lock(test::kDeadline));
        EXPECT_EQ(Adder::sum, 2 * round);
    }
}

TEST(Thread, AWorkerCanStartSuspendedAndBeKept)
{
    const AFX_THREADPROC worker = [](void*) -> UINT { return ::GetThreadPriority(::GetCurrentThread()) + 40; };
    const std::unique_ptr<CWinThread> thread(
        AfxBeginThread(worker, nullptr, THREAD_PRIORITY_ABOVE_NORMAL, 0, CREATE_SUSPENDED));
    // Set while the thread is suspended; otherwise it could end first and delete the object that
    // unique_ptr owns.
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(thread->ResumeThread(), 1u);
    ASSERT_EQ(::WaitForSingleObject(*thread, test::kDeadline), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(*thread, &code);
    // THREAD_PRIORITY_ABOVE_NORMAL is 1, and 1 + 40 is 41.
    EXPECT_EQ(code, 41u);
}

} // namespace
