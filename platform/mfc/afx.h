// The part of the framework that needs no window: run-time classes, exceptions, files and archives.
#pragma once

#include <afxstr.h>
#include <atltypes.h>
#include <platform/base/Scoped.h>

#include <cstdio>
#include <type_traits>
#include <vector>

class CArchive;
class CDumpContext;
class CObject;

// Run-time classes

struct AFX_API CRuntimeClass
{
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();
    // A function and not a pointer to the record: each record is built on first use, so no class
    // depends on another having been initialised before it.
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // Null for a class without DECLARE_DYNCREATE.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(Class) (Class::GetThisClass())

// Leaves the access at public, so members that follow it need their own label if they are to be
// anything else. The two functions it declares come from IMPLEMENT_DYNAMIC, placed in one source
// file.
#define DECLARE_DYNAMIC(Class)                                                                                         \
public:                                                                                                                \
    static CRuntimeClass* GetThisClass();                                                                              \
    CRuntimeClass* GetRuntimeClass() const override;

// The class needs a constructor without arguments, since IMPLEMENT_DYNCREATE builds the object
// with a plain `new Class`. Use it in place of DECLARE_DYNAMIC, which it includes.
#define DECLARE_DYNCREATE(Class)                                                                                       \
    DECLARE_DYNAMIC(Class)                                                                                             \
    static CObject* CreateObject();

// The record is a static inside the function, so a class has exactly one and its address can serve
// as the identity of the class. `Base` must have or inherit a GetThisClass of its own, which links
// the records into a chain up to CObject.
#define AFX_IMPLEMENT_RUNTIME_CLASS(Class, Base, create)                                                               \
    CRuntimeClass* Class::GetThisClass()                                                                               \
    {                                                                                                                  \
        static CRuntimeClass runtimeClass{#Class, sizeof(Class), create, &Base::GetThisClass};                         \
        return &runtimeClass;                                                                                          \
    }                                                                                                                  \
    CRuntimeClass* Class::GetRuntimeClass() const                                                                      \
    {                                                                                                                  \
        return GetThisClass();                                                                                         \
    }

#define IMPLEMENT_DYNAMIC(Class, Base) AFX_IMPLEMENT_RUNTIME_CLASS(Class, Base, nullptr)

// The object comes from `new` and belongs to whoever called CreateObject.
#define IMPLEMENT_DYNCREATE(Class, Base)                                                                               \
    CObject* Class::CreateObject()                                                                                     \
    {                                                                                                                  \
        return new Class;                                                                                              \
    }                                                                                                                  \
    AFX_IMPLEMENT_RUNTIME_CLASS(Class, Base, &Class::CreateObject)

// Gives null for a null object or one of another class. `Class` must carry its own
// DECLARE_DYNAMIC: without it GetThisClass is the inherited one, and any object of the base would
// pass the check and be cast wrongly.
#define DYNAMIC_DOWNCAST(Class, object) static_cast<Class*>(AfxDynamicDownCast(RUNTIME_CLASS(Class), object))

class AFX_API CObject
{
public:
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    // Virtual, so that an object can be deleted through a pointer to any of its bases.
    virtual ~CObject();
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& context) const;

    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const { return GetRuntimeClass()->IsDerivedFrom(runtimeClass); }

    // Deleting the copy here also takes it from derived classes, unless one defines a copy of its
    // own. Pass these objects by pointer or reference.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

inline CObject* AfxDynamicDownCast(const CRuntimeClass* runtimeClass, CObject* object)
{
    return object && object->IsKindOf(runtimeClass) ? object : nullptr;
}

// Exceptions. They are thrown by pointer, and whoever catches one calls Delete.

class AFX_API CException : public CObject
{
    DECLARE_DYNAMIC(CException)
public:
    // FALSE is meant for an object that does not come from `new`, which Delete must not free.
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

    void Delete();
    virtual BOOL GetErrorMessage(char* buffer, UINT size, UINT* helpContext = nullptr) const;
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0);

protected:
    // The text of GetErrorMessage; empty when there is none.
    virtual CString Describe() const;

private:
    BOOL m_bAutoDelete;
};

// The inherited constructors let each of these take the `autoDelete` argument. The closing
// semicolon is left to the place of use, and each class still needs its runtime class and Describe
// in a source file.
#define AFX_DECLARE_SIMPLE_EXCEPTION(Class)                                                                            \
    class AFX_API Class : public CException                                                                            \
    {                                                                                                                  \
        DECLARE_DYNAMIC(Class)                                                                                         \
    public:                                                                                                            \
        using CException::CException;                                                                                  \
                                                                                                                       \
    protected:                                                                                                         \
        CString Describe() const override;                                                                             \
    }

AFX_DECLARE_SIMPLE_EXCEPTION(CMemoryException);
AFX_DECLARE_SIMPLE_EXCEPTION(CNotSupportedException);
AFX_DECLARE_SIMPLE_EXCEPTION(CInvalidArgException);
AFX_DECLARE_SIMPLE_EXCEPTION(CResourceException);
// Ends an operation whose failure the user has already been told of.
AFX_DECLARE_SIMPLE_EXCEPTION(CUserException);

class AFX_API CFileException : public CException
{
    DECLARE_DYNAMIC(CFileException)
public:
    // The values follow from the order, from none as 0 to endOfFile as 14, so a new cause in the
    // middle would shift the ones after it.
    enum
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    // The default of -1 stands for no system error known; 0 would not do, as it is the system's
    // code for success.
    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {}

    static int OsErrorToException(LONG osError);
    [[noreturn]] static void ThrowOsError(LONG osError, const char* fileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;

protected:
    CString Describe() const override;
};

class AFX_API CArchiveException : public CException
{
    DECLARE_DYNAMIC(CArchiveException)
public:
    // Numbered apart from the causes of CFileException: endOfFile is 3 here and 14 there. A cause
    // can be read only together with the class of its exception.
    enum
    {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema
    };

    explicit CArchiveException(int cause = none, const char* archiveName = nullptr)
        : m_cause(cause), m_strFileName(archiveName)
    {}

    int m_cause;
    CString m_strFileName;

protected:
    CString Describe() const override;
};

// The attribute lets a function with a result end in one of these calls without a return
// statement. It also allows the compiler to drop code behind the call, so none of them may ever
// come back.
[[noreturn]] AFX_API void AfxThrowMemoryException();
[[noreturn]] AFX_API void AfxThrowNotSupportedException();
[[noreturn]] AFX_API void AfxThrowInvalidArgException();
[[noreturn]] AFX_API void AfxThrowResourceException();
[[noreturn]] AFX_API void AfxThrowUserException();
[[noreturn]] AFX_API void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
[[noreturn]] AFX_API void AfxThrowArchiveException(int cause, const char* archiveName = nullptr);

// Not in MFC: gives the action's result, or `failure` when it throws anything. An exception that reaches one of
// Windows' own frames ends the process, so every hook, callback and COM method needs this or a catch of its own.
template <class Result, class Action>
Result AfxCallGuarded(Result failure, Action&& action) noexcept
{
    try
    {
        return action();
    }
    catch (CException* exception)
    {
        // This clause also catches pointers to derived classes such as CFileException. It stands
        // before the general one, which could not free the object because it does not know what
        // was thrown.
        exception->Delete();
    }
    catch (...)
    {}
    // Reached only after an exception; otherwise the action's own result has been returned, even
    // if it equals `failure`.
    return failure;
}

// The same for an action without a result; tells whether it ran to its end.
template <class Action>
bool AfxCallGuarded(Action&& action) noexcept
{
    // The action's own result is dropped, so an action that fails by returning FALSE still counts
    // as true here. The creation hook uses it so: only an exception from SubclassWindow stops the
    // window.
    return AfxCallGuarded(false, [&] {
        action();
        return true;
    });
}

// Files. Every operation but Open reports failure by throwing a CFileException.

class AFX_API CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)
public:
    // The access and share values are fields, not single bits. shareDenyRead, 0x30, contains the
    // bits of shareExclusive and shareDenyWrite, so the field 0x70 must be compared as a whole.
    // modeRead and shareCompat are 0 and cannot be tested with `&` at all.
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };

    // The same values as the system's own, so they need no translation.
    enum SeekPosition : UINT
    {
        begin = FILE_BEGIN,
        current = FILE_CURRENT,
        end = FILE_END
    };

    static const HANDLE hFileNull;

    CFile() = default;
    // The handle stays the caller's unless Close is called.
    explicit CFile(HANDLE file) : m_hFile(file) {}
    CFile(const char* path, UINT flags);
    ~CFile() override;

    operator HANDLE() const { return m_hFile; }

    // Failure comes back as FALSE. `error` is the caller's own object to receive the reason, and
    // may be left out.
    virtual BOOL Open(const char* path, UINT flags, CFileException* error = nullptr);
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual void Flush();
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }

    virtual CString GetFilePath() const;
    virtual CString GetFileName() const;
    virtual void SetFilePath(const char* path);

    static void Remove(const char* path);
    static void Rename(const char* from, const char* to);

    // No file is marked by INVALID_HANDLE_VALUE, the value CreateFile fails with, so a test
    // against null does not tell.
    HANDLE m_hFile = INVALID_HANDLE_VALUE;

protected:
    [[noreturn]] void ThrowLastError() const;

    // FALSE until the file owns its handle; a handle given to the constructor starts out as
    // borrowed.
    BOOL m_bCloseOnDelete = FALSE;
    CString m_strFileName;
};

// A file over a C stream; in text mode unless opened with typeBinary.
class AFX_API CStdioFile : public CFile
{
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(const char* path, UINT flags);
    ~CStdioFile() override;

    BOOL Open(const char* path, UINT flags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    // The stream keeps a buffer and a position of its own. Reading or writing m_hFile directly in
    // between would get out of step with it.
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;

    // Reads a line without its line end; FALSE at the end of the file.
    virtual BOOL ReadString(CString& line);
    virtual void WriteString(const char* text);

    FILE* m_pStream = nullptr;

private:
    FILE* Stream() const;
    [[noreturn]] void ThrowStreamError(int cause) const;
};

// A file in a block from malloc.
class AFX_API CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT growBytes = 1024) : m_nGrowBytes(growBytes) {}
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0) { Attach(buffer, size, growBytes); }
    ~CMemFile() override;

    // The block stays the caller's. With growBytes 0 it is the file's content and cannot grow; otherwise the file
    // starts empty, and growing reallocates the block.
    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    // Hands the block to the caller, who frees it.
    BYTE* Detach();

    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG length) override;

protected:
    virtual void GrowFile(ULONGLONG length);

    SIZE_T m_nGrowBytes = 0;
    SIZE_T m_nPosition = 0;
    // The room in the block, as against m_nFileSize, the part of it that is the file's content.
    // The first may be larger, which lets small writes go on without a new allocation.
    SIZE_T m_nBufferSize = 0;
    SIZE_T m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;
};

// After FindFile each FindNextFile makes one entry current; its result tells whether another follows.
class AFX_API CFileFind : public CObject
{
    DECLARE_DYNAMIC(CFileFind)
public:
    BOOL FindFile(const char* pattern = nullptr, DWORD unused = 0);
    BOOL FindNextFile();
    // Ends only the search; the current entry can still be read afterwards.
    void Close() { m_search.Reset(); }

    CString GetFileName() const { return m_current.cFileName; }
    // Adds no separator, so m_folder has to end in one unless it is empty.
    CString GetFilePath() const { return m_folder + GetFileName(); }
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301.
    ULONGLONG GetLength() const { return ULONGLONG{m_current.nFileSizeHigh} << 32 | m_current.nFileSizeLow; }
    // One matching bit is enough; the entry need not have all the attributes in `mask`.
    BOOL MatchesMask(DWORD mask) const { return (m_current.dwFileAttributes & mask) != 0; }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    // The entries for the folder itself and its parent. A walk into subfolders must skip them or
    // it never ends.
    BOOL IsDots() const { return IsDirectory() && (GetFileName() == "." || GetFileName() == ".."); }

private:
    qx::UniqueFind m_search;
    WIN32_FIND_DATAA m_current{};
    // The entry fetched in advance, which is how FindNextFile knows whether another follows. With
    // three matches its calls give TRUE, TRUE and FALSE, and the entry that comes with FALSE is
    // still a valid one.
    WIN32_FIND_DATAA m_next{};
    CString m_folder;
};

// A buffered stream of values over a file, which must outlive it. Loading reads ahead; Flush and Close put the
// file back at the archive's own position.
class AFX_API CArchive
{
public:
    // `store` is 0 and cannot be tested for; an archive stores when the `load` bit is missing.
    // Load with bNoFlushOnDelete is 3 and still counts as loading.
    enum Mode : UINT
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2
    };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* unused = nullptr);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Closes the archive, which can throw unless an exception is already on its way.
    ~CArchive() noexcept(false);

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return !IsLoading(); }
    CFile* GetFile() const { return m_pFile; }

    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    void Flush();
    void Close();
    // Drops what is buffered and lets go of the file.
    void Abort();

    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR count);

    template <class Number, std::enable_if_t<std::is_arithmetic_v<Number>, int> = 0>
    CArchive& operator<<(Number value)
    {
        // Writes the bytes as they lie in memory, with no mark of their type: a short takes 2 and
        // an int 4. Changing the type of a stored variable therefore changes the file format, and
        // loading must use the same types in the same order.
        Write(&value, sizeof value);
        return *this;
    }

    template <class Number, std::enable_if_t<std::is_arithmetic_v<Number>, int> = 0>
    CArchive& operator>>(Number& value)
    {
        // Read may come back with fewer bytes than asked for, while a number needs all of its own.
        ReadExactly(&value, sizeof value);
        return *this;
    }

    // Preferred to the template for a bool, because a stored byte other than 0 or 1 must not be
    // copied straight into one. Storing still goes through the template and takes one byte.
    CArchive& operator>>(bool& value);
    CArchive& operator<<(const CString& text);
    CArchive& operator>>(CString& text);
    CArchive& operator<<(POINT point) { return *this << point.x << point.y; }
    CArchive& operator>>(POINT& point) { return *this >> point.x >> point.y; }
    CArchive& operator<<(SIZE size) { return *this << size.cx << size.cy; }
    CArchive& operator>>(SIZE& size) { return *this >> size.cx >> size.cy; }
    // Four LONGs, 16 bytes in all. The order of the fields here and in the loading operator below
    // must stay the same.
    CArchive& operator<<(const RECT& r) { return *this << r.left << r.top << r.right << r.bottom; }
    CArchive& operator>>(RECT& r) { return *this >> r.left >> r.top >> r.right >> r.bottom; }

    CString m_strFileName;

protected:
    void ReadExactly(void* buffer, UINT count);

    CFile* m_pFile;
    UINT m_nMode;

private:
    std::vector<BYTE> m_buffer;
    // When loading, the unread bytes are m_next to m_filled; when storing, the unwritten ones are 0 to m_filled.
    UINT m_next = 0;
    // When loading with m_next at 10 and m_filled at 4096, the file is 4086 bytes ahead of the
    // archive, and that is how far Flush has to move it back.
    UINT m_filled = 0;
};

#include <afxtempl.h>
