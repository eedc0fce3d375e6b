/*
 * Checks the lock wrappers by what other threads can see of the section they guard. IsFree probes
 * the section from a thread of its own, and the tests call it while a wrapper holds the section
 * and after it has let go. The nested cases rest on a count in CSingleLockEx, where just the last
 * Unlock releases.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

#include <atomic>
#include <thread>

namespace
{

// The owner of a critical section can enter it again, so a try on the calling thread would succeed
// even while it is held. The join makes the result ready to read.
bool IsFree(CRITICAL_SECTION* section)
{
    bool entered = false;
    std::jthread([&] {
        if ((entered = ::TryEnterCriticalSection(section)))
            ::LeaveCriticalSection(section);
    }).join();
    return entered;
}

TEST(SingleLockEx, ServesSeveralThreadsWithNestedLocks)
{
    CCriticalSection section;
    CSingleLockEx lock(&section);
    int total = 0;
    std::atomic<int> wrongResults = 0;
    {
        // Leaving this block joins the threads, so the totals are read after the last round.
        std::vector<std::jthread> threads;
        for (int i = 0; i < 4; ++i)
        {
            threads.emplace_back([&] {
                for (int round = 0; round < 20'000; ++round)
                {
                    lock.Lock();
                    lock.Lock();
                    ++total;
                    wrongResults += lock.Unlock() != FALSE;
                    // This runs after the section is released, so the counter has to be atomic,
                    // while total is guarded by the lock.
                    wrongResults += lock.Unlock() != TRUE;
                }
            });
        }
    }
    EXPECT_EQ(total, 80'000);
    EXPECT_EQ(wrongResults, 0);
    EXPECT_TRUE(IsFree(section));
}

TEST(SingleLockEx, CountsTheInitialLock)
{
    CCriticalSection section;
    CSingleLockEx lock(&section, TRUE);
    lock.Lock();
    EXPECT_FALSE(lock.Unlock());
    EXPECT_FALSE(IsFree(section));
    EXPECT_TRUE(lock.Unlock());
    EXPECT_TRUE(IsFree(section));
    EXPECT_TRUE(lock.Unlock());

    {
        const CSingleLockEx scoped(&section, TRUE);
    }
    EXPECT_TRUE(IsFree(section));
}

TEST(SingleLockEx, StaysHeldAfterAFailedLock)
{
    // The event resets itself: the first Lock uses up its signal and the second times out, which
    // must not undo the first.
    CEvent once(TRUE);
    CSingleLockEx lock(&once);
    EXPECT_TRUE(lock.Lock(0));
    EXPECT_FALSE(lock.Lock(0));
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock());
}

TEST(AutoLock, WithoutBlockingLeavesAnotherThreadsSectionAlone)
{
    CCritSecEx section;
    {
        const CAutoLockEx held(&section);
        // The attempt fails, so its destructor must not leave a section that its thread does not
        // own.
        std::jthread([&] { const CAutoLockExNoBlock attempt(&section); }).join();
        EXPECT_FALSE(IsFree(section.GetCriticalSection()));
    }
    {
        const CAutoLockExNoBlock held(&section);
        EXPECT_FALSE(IsFree(section.GetCriticalSection()));
    }
    EXPECT_TRUE(IsFree(section.GetCriticalSection()));
}

TEST(PowerOf2, ReachesTheTopBit)
{
    EXPECT_EQ(CPowerOf2().m_dwPowers[0], 1u);
    EXPECT_EQ(CPowerOf2().m_dwPowers[31], 2'147'483'648u);
}

} // namespace
