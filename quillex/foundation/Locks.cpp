#include "Locks.h"

CSingleLockEx::CSingleLockEx(CSyncObject* object, BOOL initialLock)
    : CSingleLock(object, initialLock), m_nLockCount(m_bAcquired ? 1 : 0)
{}

CSingleLockEx::~CSingleLockEx() = default;

BOOL CSingleLockEx::Lock(DWORD timeout)
{
    if (!m_pObject->Lock(timeout))
        return FALSE;
    m_bAcquired = TRUE;
    ++m_nLockCount;
    return TRUE;
}

BOOL CSingleLockEx::Unlock()
{
    const bool held = m_bAcquired;
    if (m_nLockCount > 0)
        --m_nLockCount;
    const bool released = m_nLockCount == 0;
    m_bAcquired = !released;

    // Last, because the next thread may change the flag and the count as soon as the object is free.
    if (!held || m_pObject->Unlock())
        return released;
    m_bAcquired = TRUE;
    return FALSE;
}

CCritSecEx::CCritSecEx()
{
    ::InitializeCriticalSection(&m_section);
}

CCritSecEx::~CCritSecEx()
{
    ::DeleteCriticalSection(&m_section);
}

void CCritSecEx::Lock()
{
    ::EnterCriticalSection(&m_section);
}

void CCritSecEx::Unlock()
{
    ::LeaveCriticalSection(&m_section);
}

CRITICAL_SECTION* CCritSecEx::GetCriticalSection()
{
    return &m_section;
}

CAutoLockEx::CAutoLockEx(CCritSecEx* section) : m_pSection(section)
{
    m_pSection->Lock();
}

CAutoLockEx::~CAutoLockEx()
{
    m_pSection->Unlock();
}

CAutoLockExNoBlock::CAutoLockExNoBlock(CCritSecEx* section)
    : m_pSection(section), m_bAcquired(::TryEnterCriticalSection(section->GetCriticalSection()))
{}

CAutoLockExNoBlock::~CAutoLockExNoBlock()
{
    if (m_bAcquired)
        m_pSection->Unlock();
}

CPowerOf2::CPowerOf2()
{
    for (size_t i = 0; i < std::size(m_dwPowers); ++i)
        m_dwPowers[i] = DWORD{1} << i;
}
