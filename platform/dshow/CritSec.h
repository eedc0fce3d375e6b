// The lock of the filter base classes.
#pragma once

#include <platform/base/Scoped.h>

// A plain Windows critical section.
class CCritSec
{
public:
    CCritSec() { ::InitializeCriticalSection(&m_section); }
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;
    ~CCritSec() { ::DeleteCriticalSection(&m_section); }

    void Lock() { ::EnterCriticalSection(&m_section); }
    void Unlock() { ::LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class CAutoLock : qx::ScopedLock<CCritSec>
{
public:
    explicit CAutoLock(CCritSec* section) : ScopedLock(*section) {}
};
