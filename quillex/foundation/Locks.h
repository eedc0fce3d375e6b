#pragma once

#include <quillex/Export.h>

#include <afxmt.h>

// A lock that may be taken again by the thread that holds it, and stays acquired until it has been unlocked as
// often. Over a critical section one such object can serve all threads: its state changes only while the section
// is held. The destructor releases one level.
class QUILLEX_API CSingleLockEx : public CSingleLock
{
public:
    explicit CSingleLockEx(CSyncObject* object, BOOL initialLock = FALSE);
    virtual ~CSingleLockEx();

    BOOL Lock(DWORD timeout = INFINITE);
    // TRUE when the object is no longer held through this lock.
    BOOL Unlock();

protected:
    int m_nLockCount;
};

// A plain Windows critical section.
class QUILLEX_API CCritSecEx
{
public:
    CCritSecEx();
    CCritSecEx(const CCritSecEx&) = delete;
    CCritSecEx& operator=(const CCritSecEx&) = delete;
    ~CCritSecEx();

    void Lock();
    void Unlock();
    CRITICAL_SECTION* GetCriticalSection();

private:
    CRITICAL_SECTION m_section;
};

// Holds a section for the length of a scope.
class QUILLEX_API CAutoLockEx
{
public:
    explicit CAutoLockEx(CCritSecEx* section);
    CAutoLockEx(const CAutoLockEx&) = delete;
    CAutoLockEx& operator=(const CAutoLockEx&) = delete;
    ~CAutoLockEx();

protected:
    CCritSecEx* m_pSection;
};

// Holds a section for the length of a scope, but only if no other thread has it.
class QUILLEX_API CAutoLockExNoBlock
{
public:
    explicit CAutoLockExNoBlock(CCritSecEx* section);
    CAutoLockExNoBlock(const CAutoLockExNoBlock&) = delete;
    CAutoLockExNoBlock& operator=(const CAutoLockExNoBlock&) = delete;
    ~CAutoLockExNoBlock();

protected:
    CCritSecEx* m_pSection;
    BOOL m_bAcquired;
};

// Entry i is 2 to the power i.
class QUILLEX_API CPowerOf2
{
public:
    CPowerOf2();

    DWORD m_dwPowers[32];
};
