// Sync objects and their lock.
#pragma once

#include <afx.h>

class AFX_API CSyncObject : public CObject
{
    DECLARE_DYNAMIC(CSyncObject)
public:
    ~CSyncObject() override;

    operator HANDLE() const { return m_hObject; }
    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;

    HANDLE m_hObject = nullptr;
};

// Recursive for the thread that holds it. Lock ignores its time-out.
class AFX_API CCriticalSection : public CSyncObject
{
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;

    operator CRITICAL_SECTION*() { return &m_sect; }
    BOOL Lock(DWORD timeout = INFINITE) override;
    BOOL Unlock() override;

    CRITICAL_SECTION m_sect;
};

class AFX_API CEvent : public CSyncObject
{
    DECLARE_DYNAMIC(CEvent)
public:
    CEvent(BOOL initiallySet = FALSE, BOOL manualReset = FALSE, const char* name = nullptr,
           SECURITY_ATTRIBUTES* security = nullptr);

    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL Unlock() override;
};

// Holds a sync object once, at most until its own end.
class AFX_API CSingleLock
{
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock() { Unlock(); }

    BOOL Lock(DWORD timeout = INFINITE);
    // TRUE when the object is no longer held.
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

protected:
    CSyncObject* m_pObject;
    HANDLE m_hObject;
    BOOL m_bAcquired = FALSE;
};
