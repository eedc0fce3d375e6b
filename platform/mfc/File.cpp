// Disk files, C streams, memory files and folder searches.
#include <afx.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace
{

constexpr UINT kAccessMask = 0x03;
constexpr UINT kShareMask = 0x70;

DWORD AccessOf(UINT flags)
{
    switch (flags & kAccessMask)
    {
    case CFile::modeRead:
        return GENERIC_READ;
    case CFile::modeWrite:
        return GENERIC_WRITE;
    default:
        return GENERIC_READ | GENERIC_WRITE;
    }
}

DWORD SharingOf(UINT flags)
{
    switch (flags & kShareMask)
    {
    case CFile::shareDenyWrite:
        return FILE_SHARE_READ;
    case CFile::shareDenyRead:
        return FILE_SHARE_WRITE;
    case CFile::shareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
        return 0;
    }
}

DWORD DispositionOf(UINT flags)
{
    if (!(flags & CFile::modeCreate))
        return OPEN_EXISTING;
    return flags & CFile::modeNoTruncate ? OPEN_ALWAYS : CREATE_ALWAYS;
}

CString FullPathOf(const char* path)
{
    char full[MAX_PATH];
    const DWORD length = path ? ::GetFullPathNameA(path, MAX_PATH, full, nullptr) : 0;
    return length > 0 && length < MAX_PATH ? full : path;
}

int NameStartOf(const CString& path)
{
    return static_cast<int>(path.View().find_last_of("\\/:") + 1);
}

BOOL FailOpen(CFileException* error, DWORD osError, const char* path)
{
    if (error)
    {
        error->m_lOsError = static_cast<LONG>(osError);
        error->m_cause = CFileException::OsErrorToException(error->m_lOsError);
        error->m_strFileName = path;
    }
    ::SetLastError(osError);
    return FALSE;
}

} // namespace

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile(const char* path, UINT flags)
{
    if (!CFile::Open(path, flags))
        CFileException::ThrowOsError(::GetLastError(), path);
}

CFile::~CFile()
{
    if (m_bCloseOnDelete)
        CFile::Abort();
}

BOOL CFile::Open(const char* path, UINT flags, CFileException* error)
{
    if (m_bCloseOnDelete)
        Abort();
    m_strFileName = FullPathOf(path);
    // No handle is ever inheritable: a child process would keep the file locked.
    m_hFile = ::CreateFileA(path ? path : "", AccessOf(flags), SharingOf(flags), nullptr, DispositionOf(flags),
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    m_bCloseOnDelete = m_hFile != hFileNull;
    return m_bCloseOnDelete || FailOpen(error, ::GetLastError(), path);
}

void CFile::Close()
{
    const HANDLE file = std::exchange(m_hFile, hFileNull);
    const CString name = std::exchange(m_strFileName, CString());
    m_bCloseOnDelete = FALSE;
    if (file != hFileNull && !::CloseHandle(file))
        CFileException::ThrowOsError(::GetLastError(), name);
}

void CFile::Abort()
{
    const qx::UniqueHandle closed(std::exchange(m_hFile, hFileNull));
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

void CFile::ThrowLastError() const
{
    CFileException::ThrowOsError(m_hFile == hFileNull ? ERROR_INVALID_HANDLE : ::GetLastError(), m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count)
{
    DWORD read = 0;
    if (count > 0 && !::ReadFile(m_hFile, buffer, count, &read, nullptr))
        ThrowLastError();
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    DWORD written = 0;
    if (count > 0 && !::WriteFile(m_hFile, buffer, count, &written, nullptr))
        ThrowLastError();
    if (written != count)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !::FlushFileBuffers(m_hFile))
        ThrowLastError();
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER position;
    if (!::SetFilePointerEx(m_hFile, LARGE_INTEGER{.QuadPart = offset}, &position, from))
        ThrowLastError();
    return position.QuadPart;
}

ULONGLONG CFile::GetPosition() const
{
    return const_cast<CFile*>(this)->CFile::Seek(0, current);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER length;
    if (!::GetFileSizeEx(m_hFile, &length))
        ThrowLastError();
    return length.QuadPart;
}

void CFile::SetLength(ULONGLONG length)
{
    Seek(static_cast<LONGLONG>(length), begin);
    if (!::SetEndOfFile(m_hFile))
        ThrowLastError();
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

CString CFile::GetFileName() const
{
    return m_strFileName.Mid(NameStartOf(m_strFileName));
}

void CFile::SetFilePath(const char* path)
{
    m_strFileName = path;
}

void CFile::Remove(const char* path)
{
    if (!::DeleteFileA(path))
        CFileException::ThrowOsError(::GetLastError(), path);
}

void CFile::Rename(const char* from, const char* to)
{
    if (!::MoveFileA(from, to))
        CFileException::ThrowOsError(::GetLastError(), from);
}

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile(const char* path, UINT flags)
{
    if (!CStdioFile::Open(path, flags))
        CFileException::ThrowOsError(::GetLastError(), path);
}

CStdioFile::~CStdioFile()
{
    CStdioFile::Abort();
}

BOOL CStdioFile::Open(const char* path, UINT flags, CFileException* error)
{
    if (!CFile::Open(path, flags, error))
        return FALSE;

    const bool binary = flags & typeBinary;
    const CString mode = CString((flags & kAccessMask) == modeRead ? "r" : "r+") + (binary ? 'b' : 't');
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(m_hFile), binary ? 0 : _O_TEXT);
    if (descriptor != -1 && (m_pStream = _fdopen(descriptor, mode)))
        return TRUE;

    if (descriptor != -1)
    {
        _close(descriptor);
        m_hFile = hFileNull;
    }
    CFile::Abort();
    return FailOpen(error, ERROR_TOO_MANY_OPEN_FILES, path);
}

void CStdioFile::Close()
{
    const bool failed = m_pStream && std::fflush(m_pStream) != 0;
    const CString name = m_strFileName;
    CStdioFile::Abort();
    if (failed)
        AfxThrowFileException(CFileException::diskFull, _doserrno, name);
}

void CStdioFile::Abort()
{
    // The stream owns the handle.
    qx::Unique<FILE*, std::fclose>(std::exchange(m_pStream, nullptr)).Reset();
    m_hFile = hFileNull;
    CFile::Abort();
}

FILE* CStdioFile::Stream() const
{
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE);
    return m_pStream;
}

void CStdioFile::ThrowStreamError(int cause) const
{
    std::clearerr(m_pStream);
    AfxThrowFileException(cause, _doserrno, m_strFileName);
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    const size_t read = std::fread(buffer, 1, count, Stream());
    if (std::ferror(m_pStream))
        ThrowStreamError(CFileException::genericException);
    return read;
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    if (std::fwrite(buffer, 1, count, Stream()) != count)
        ThrowStreamError(CFileException::genericException);
}

void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0)
        ThrowStreamError(CFileException::diskFull);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    if (_fseeki64(Stream(), offset, static_cast<int>(from)) != 0)
        ThrowStreamError(CFileException::badSeek);
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const
{
    const LONGLONG position = _ftelli64(Stream());
    if (position < 0)
        ThrowStreamError(CFileException::invalidFile);
    return position;
}

ULONGLONG CStdioFile::GetLength() const
{
    auto& self = const_cast<CStdioFile&>(*this);
    const ULONGLONG position = GetPosition();
    const ULONGLONG length = self.SeekToEnd();
    self.Seek(static_cast<LONGLONG>(position), begin);
    return length;
}

BOOL CStdioFile::ReadString(CString& line)
{
    line.Empty();
    int character;
    while ((character = std::fgetc(Stream())) != EOF && character != '\n')
        line += static_cast<char>(character);
    if (std::ferror(m_pStream))
        ThrowStreamError(CFileException::genericException);
    return character != EOF || !line.IsEmpty();
}

void CStdioFile::WriteString(const char* text)
{
    Write(text, std::strlen(text));
}

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::~CMemFile()
{
    CMemFile::Close();
}

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    CMemFile::Close();
    m_nGrowBytes = growBytes;
    m_nBufferSize = size;
    m_nFileSize = growBytes == 0 ? size : 0;
    m_lpBuffer = buffer;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    m_nPosition = m_nBufferSize = m_nFileSize = 0;
    m_bAutoDelete = TRUE;
    return std::exchange(m_lpBuffer, nullptr);
}

void CMemFile::Close()
{
    const bool owned = m_bAutoDelete;
    BYTE* const block = Detach();
    if (owned)
        std::free(block);
}

void CMemFile::Abort()
{
    Close();
}

void CMemFile::GrowFile(ULONGLONG length)
{
    if (length <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0 || length > MAXLONG)
        AfxThrowMemoryException();

    // Growing by half keeps many small writes linear.
    const SIZE_T size = std::max<ULONGLONG>(length + m_nGrowBytes - 1, m_nBufferSize + m_nBufferSize / 2);
    void* const block = std::realloc(m_lpBuffer, size);
    if (!block)
        AfxThrowMemoryException();
    m_lpBuffer = static_cast<BYTE*>(block);
    m_nBufferSize = size;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    if (m_nPosition >= m_nFileSize)
        return 0;
    count = std::min<SIZE_T>(count, m_nFileSize - m_nPosition);
    std::memcpy(buffer, m_lpBuffer + m_nPosition, count);
    m_nPosition += count;
    return count;
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    if (const ULONGLONG last = ULONGLONG{m_nPosition} + count; last > m_nFileSize)
        CMemFile::SetLength(last);
    std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition += count;
}

void CMemFile::Flush() {}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    const LONGLONG position = offset + (from == begin ? 0 : from == current ? m_nPosition : m_nFileSize);
    if (position < 0 || position > MAXLONG)
        AfxThrowFileException(CFileException::badSeek);
    return m_nPosition = static_cast<SIZE_T>(position);
}

ULONGLONG CMemFile::GetPosition() const
{
    return m_nPosition;
}

ULONGLONG CMemFile::GetLength() const
{
    return m_nFileSize;
}

void CMemFile::SetLength(ULONGLONG length)
{
    GrowFile(length);
    if (length > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, length - m_nFileSize);
    m_nFileSize = static_cast<SIZE_T>(length);
    m_nPosition = std::min(m_nPosition, m_nFileSize);
}

IMPLEMENT_DYNAMIC(CFileFind, CObject)

BOOL CFileFind::FindFile(const char* pattern, DWORD)
{
    const CString searched = pattern ? pattern : "*.*";
    m_folder = FullPathOf(searched.Left(NameStartOf(searched)) + "*");
    m_folder.Truncate(m_folder.GetLength() - 1);
    m_search.Reset(::FindFirstFileA(searched, &m_next));
    return static_cast<bool>(m_search);
}

BOOL CFileFind::FindNextFile()
{
    if (!m_search)
        return FALSE;
    m_current = m_next;
    return ::FindNextFileA(m_search.Get(), &m_next);
}
