// What the framework keeps for each thread, and its maps from handles to objects. Private to qxmfc.dll.
#pragma once

#include <afxwin.h>

#include <map>
#include <memory>
#include <typeindex>

struct ThreadState
{
    CWinThread* thread = nullptr;
    // The message that the innermost window procedure is handling.
    MSG currentMessage{};
    int windowProcedureDepth = 0;
    // The object that waits for the next window to be created, and the hook that will attach it.
    CWnd* windowToAttach = nullptr;
    qx::UniqueHook creationHook;
    // The window whose controls are being set or read, and whose notifications are therefore dropped.
    HWND exchangingWindow = nullptr;
    std::map<std::pair<const void*, std::type_index>, std::shared_ptr<CObject>> temporaries;
};

ThreadState& CurrentThreadState();
void DeleteTemporaries();

// The objects that handles are attached to. A map serves all threads, because an object may be destroyed by another
// thread than the one that made it.
template <class Object>
class HandleMap
{
public:
    static HandleMap& Instance()
    {
        // Never destroyed: static objects of any module may still detach.
        alignas(HandleMap) static std::byte storage[sizeof(HandleMap)];
        static HandleMap* const map = new (storage) HandleMap;
        return *map;
    }

    void Set(const void* handle, Object* object)
    {
        const qx::ScopedLock lock(m_lock);
        m_objects[handle] = object;
    }

    // Several objects may stand for one stock handle; only the one on record is removed.
    void Remove(const void* handle, const Object* object)
    {
        const qx::ScopedLock lock(m_lock);
        if (const auto found = m_objects.find(handle); found != m_objects.end() && found->second == object)
            m_objects.erase(found);
    }

    Object* Find(const void* handle)
    {
        const qx::ScopedLock lock(m_lock);
        const auto found = m_objects.find(handle);
        return found == m_objects.end() ? nullptr : found->second;
    }

    // The attached object, or else a temporary Wanted whose handle members `bind` sets, and clears before the end.
    template <class Wanted = Object, class Handle, class Bind>
    Wanted* FromHandle(Handle handle, Bind bind)
    {
        if (!handle)
            return nullptr;
        if (auto* attached = dynamic_cast<Wanted*>(Find(handle)))
            return attached;

        std::shared_ptr<CObject>& temporary = CurrentThreadState().temporaries[{handle, typeid(Wanted)}];
        if (!temporary)
        {
            temporary = std::shared_ptr<Wanted>(new Wanted, [bind](Wanted* object) {
                bind(*object, Handle{});
                delete object;
            });
        }
        auto* const object = static_cast<Wanted*>(temporary.get());
        bind(*object, handle);
        return object;
    }

private:
    struct SlimLock
    {
        void Lock() { ::AcquireSRWLockExclusive(&lock); }
        void Unlock() { ::ReleaseSRWLockExclusive(&lock); }
        SRWLOCK lock = SRWLOCK_INIT;
    };

    SlimLock m_lock;
    std::map<const void*, Object*> m_objects;
};

// To be called in a catch block around a handler: tells the user, and gives the message's result.
LRESULT ReportEscapedException(const MSG& message) noexcept;

// The GetSafe... functions may be called on a null pointer, which the compiler would otherwise assume away.
inline bool IsNull(const void* object)
{
    const void* volatile opaque = object;
    return opaque == nullptr;
}
