#include "HelperThreads.h"

UINT CHelperThreads::Run(void* helper)
{
    const CHelperThreadCom com;
    static_cast<Helper*>(helper)->job();
    return 0;
}

void CHelperThreads::Start(std::function<void()> job)
{
    End();
    // In the order in which TellToStop takes them.
    const qx::ScopedLock gate(m_gate);
    const qx::ScopedLock lock(m_section);
    // Somebody else may have started one since.
    TellToStop();

    const auto helper = std::make_shared<Helper>();
    helper->job = std::move(job);
    m_helpers.reserve(m_helpers.size() + 1);
    helper->thread.reset(AfxBeginThread(Run, helper.get(), THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED));
    if (!helper->thread)
        return;
    helper->thread->m_bAutoDelete = FALSE;
    m_helpers.push_back(helper);
    helper->thread->ResumeThread();
}

void CHelperThreads::End()
{
    // A thread may start its successor while it is being waited for.
    for (Helpers running = TellToStop(); !running.empty() && !FindCallingThread(); running = TellToStop())
    {
        for (const auto& helper : running)
            ::WaitForSingleObject(helper->thread->m_hThread, INFINITE);
    }
}

// Gives the threads that have not ended yet.
CHelperThreads::Helpers CHelperThreads::TellToStop()
{
    const qx::ScopedLock gate(m_gate);
    const qx::ScopedLock lock(m_section);
    std::erase_if(m_helpers, [](const auto& helper) { return IsSet(helper->thread->m_hThread); });
    for (const auto& helper : m_helpers)
        helper->stop.SetEvent();
    return m_helpers;
}

CHelperThreads::Helper* CHelperThreads::FindCallingThread()
{
    const qx::ScopedLock lock(m_section);
    for (const auto& helper : m_helpers)
    {
        if (helper->thread.get() == AfxGetThread())
            return helper.get();
    }
    return nullptr;
}

HANDLE CHelperThreads::StopEvent()
{
    const Helper* const helper = FindCallingThread();
    return helper ? helper->stop : m_neverSet;
}
