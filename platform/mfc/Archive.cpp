#include <afx.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{

// A length or count that does not fit its field is stored as all ones, followed by a field twice as wide.
constexpr BYTE kWiderThanByte = 0xFF;
constexpr WORD kWiderThanWord = 0xFFFF;
// In place of the 16-bit length: the string is in UTF-16, and its length follows afresh.
constexpr WORD kWideString = 0xFFFE;

constexpr int kSmallestBuffer = 128;
constexpr UINT kStringPiece = 64 * 1024;

DWORD ReadStringLength(CArchive& ar, bool& wide)
{
    BYTE narrow = 0;
    ar >> narrow;
    if (narrow != kWiderThanByte)
        return narrow;

    WORD medium = 0;
    ar >> medium;
    if (medium == kWideString && !std::exchange(wide, true))
        return ReadStringLength(ar, wide);

    DWORD length = medium;
    if (medium == kWiderThanWord)
        ar >> length;
    return length;
}

} // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void*)
    : m_pFile(file), m_nMode(mode), m_buffer(std::max(bufferSize, kSmallestBuffer))
{
    if (!file)
        AfxThrowInvalidArgException();
    m_strFileName = file->GetFilePath();
}

CArchive::~CArchive() noexcept(false)
{
    if (m_nMode & bNoFlushOnDelete)
        return;
    if (std::uncaught_exceptions() > 0)
        AfxCallGuarded([this] { Close(); });
    else
        Close();
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (!m_pFile || IsStoring())
        AfxThrowArchiveException(m_pFile ? CArchiveException::writeOnly : CArchiveException::genericException,
                                 m_strFileName);

    UINT done = 0;
    while (done < count)
    {
        if (m_next == m_filled)
        {
            m_filled = m_pFile->Read(m_buffer.data(), m_buffer.size());
            m_next = 0;
            if (m_filled == 0)
                break;
        }
        const UINT piece = std::min(count - done, m_filled - m_next);
        std::memcpy(static_cast<BYTE*>(buffer) + done, &m_buffer[m_next], piece);
        m_next += piece;
        done += piece;
    }
    return done;
}

void CArchive::ReadExactly(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (!m_pFile || IsLoading())
        AfxThrowArchiveException(m_pFile ? CArchiveException::readOnly : CArchiveException::genericException,
                                 m_strFileName);

    if (count > m_buffer.size() - m_filled)
        Flush();
    if (count > m_buffer.size())
        m_pFile->Write(buffer, count);
    else if (count > 0)
    {
        std::memcpy(&m_buffer[m_filled], buffer, count);
        m_filled += count;
    }
}

void CArchive::Flush()
{
    const UINT pending = m_filled - m_next;
    m_next = m_filled = 0;
    if (!m_pFile || pending == 0)
        return;
    if (IsLoading())
        m_pFile->Seek(-LONGLONG{pending}, CFile::current);
    else
        m_pFile->Write(m_buffer.data(), pending);
}

void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_next = m_filled = 0;
    m_pFile = nullptr;
}

DWORD_PTR CArchive::ReadCount()
{
    WORD narrow = 0;
    *this >> narrow;
    DWORD count = narrow;
    if (narrow == kWiderThanWord)
        *this >> count;
    return count;
}

void CArchive::WriteCount(DWORD_PTR count)
{
    if (count < kWiderThanWord)
        *this << static_cast<WORD>(count);
    else
        *this << kWiderThanWord << static_cast<DWORD>(count);
}

CArchive& CArchive::operator>>(bool& value)
{
    BYTE stored = 0;
    *this >> stored;
    value = stored != 0;
    return *this;
}

CArchive& CArchive::operator<<(const CString& text)
{
    const DWORD length = text.GetLength();
    if (length < kWiderThanByte)
        *this << static_cast<BYTE>(length);
    else if (length < kWideString)
        *this << kWiderThanByte << static_cast<WORD>(length);
    else
        *this << kWiderThanByte << kWiderThanWord << length;
    Write(text.GetString(), length);
    return *this;
}

CArchive& CArchive::operator>>(CString& text)
{
    bool wide = false;
    const ULONGLONG length = ReadStringLength(*this, wide);

    // Piece by piece, so that a damaged length cannot ask for more memory than the file has bytes.
    std::string bytes;
    for (ULONGLONG left = wide ? length * sizeof(wchar_t) : length; left > 0;)
    {
        const UINT piece = std::min<ULONGLONG>(left, kStringPiece);
        bytes.resize(bytes.size() + piece);
        ReadExactly(&bytes[bytes.size() - piece], piece);
        left -= piece;
    }
    text = wide ? CString(reinterpret_cast<const wchar_t*>(bytes.data()), static_cast<int>(length)) : CString(bytes);
    return *this;
}
