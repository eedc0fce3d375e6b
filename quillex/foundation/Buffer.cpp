#include "Buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

// Zero-filled, because a write behind the held bytes makes the gap held too.
qx::UniqueMalloc<BYTE> AllocateBlock(int size)
{
    qx::UniqueMalloc<BYTE> block(size < 0 ? nullptr : static_cast<BYTE*>(std::calloc(std::max(size, 1), 1)));
    if (!block)
        AfxThrowMemoryException();
    return block;
}

} // namespace

IMPLEMENT_DYNCREATE(CBuffer, CObject)

CBuffer::CBuffer(int size) : m_nBufSize(size)
{
    AllocateBuffer(size);
}

CBuffer::~CBuffer() = default;

void CBuffer::AllocateBuffer(int size)
{
    const qx::ScopedLock lock(m_lock);
    if (size == -1)
        size = m_nBufSize;
    FreeBuffer();
    m_pBuffer = AllocateBlock(size);
    m_nBufSize = size;
    CBuffer::Clear();
}

void CBuffer::Resize(int size)
{
    if (!m_pBuffer)
        return;
    if (size < m_nDataInBuffer)
        AfxThrowInvalidArgException();
    qx::UniqueMalloc<BYTE> block = AllocateBlock(size);
    MoveHeldBytesTo(block.get());
    m_pBuffer = std::move(block);
    m_nBufSize = size;
    m_nCurPos = std::min(m_nCurPos, size);
}

void CBuffer::MoveHeldBytesTo(BYTE* block)
{
    std::memcpy(block, m_pBuffer.get(), m_nDataInBuffer);
}

void CBuffer::FreeBuffer()
{
    m_pBuffer.reset();
    m_nBufSize = 0;
}

void CBuffer::RequireBlock() const
{
    if (!m_pBuffer)
        AfxThrowFileException(CFileException::genericException);
}

int CBuffer::GetCurPos()
{
    return m_nCurPos;
}

int CBuffer::SetCurPos(int position)
{
    const qx::ScopedLock lock(m_lock);
    if (position < 0 || position > m_nBufSize)
        AfxThrowFileException(CFileException::badSeek);
    return std::exchange(m_nCurPos, position);
}

int CBuffer::Write(void* data, int count, bool grow)
{
    RequireBlock();
    const qx::ScopedLock lock(m_lock);
    const int cursor = GetCurPos();
    if (grow && count > m_nBufSize - cursor)
    {
        if (count > INT_MAX - cursor)
            AfxThrowMemoryException();
        Resize(cursor + count);
    }

    const int written = std::clamp(count, 0, m_nBufSize - cursor);
    std::copy_n(static_cast<const BYTE*>(data), written, m_pBuffer.get() + cursor);
    return FinishWrite(cursor, written);
}

int CBuffer::FinishWrite(int cursor, int written)
{
    if (written > 0)
        SetCurPos(cursor + written);
    m_nDataInBuffer = std::max(m_nDataInBuffer, cursor + written);
    return written;
}

int CBuffer::ReadableAtCursor(int count)
{
    return std::max(std::min(count, m_nDataInBuffer - GetCurPos()), 0);
}

int CBuffer::Read(void* destination, int count)
{
    RequireBlock();
    const qx::ScopedLock lock(m_lock);
    const int cursor = GetCurPos();
    const int read = ReadableAtCursor(count);
    if (read > 0)
    {
        std::memcpy(destination, m_pBuffer.get() + cursor, read);
        SetCurPos(cursor + read);
    }
    return read;
}

void CBuffer::DropFromFront(int count)
{
    m_nDataInBuffer -= count;
    m_nCurPos = std::max(m_nCurPos - count, 0);
    // A long stream wraps this counter.
    m_nAbsoluteStart = static_cast<int>(static_cast<unsigned>(m_nAbsoluteStart) + count);
}

void CBuffer::ReleaseFromFront(int count)
{
    const qx::ScopedLock lock(m_lock);
    if (count <= 0)
        return;
    if (count >= m_nDataInBuffer)
    {
        DropFromFront(m_nDataInBuffer);
        m_nCurPos = 0;
        return;
    }
    DropFromFront(count);
    if (m_pBuffer)
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + count, m_nDataInBuffer);
}

void CBuffer::ReleaseFromEnd(int count)
{
    const qx::ScopedLock lock(m_lock);
    m_nDataInBuffer -= std::clamp(count, 0, m_nDataInBuffer);
}

BOOL CBuffer::IsEOF()
{
    return GetCurPos() == m_nDataInBuffer;
}

int CBuffer::GetFreeBufSpace()
{
    return m_nBufSize - m_nDataInBuffer;
}

int CBuffer::GetBuffer(int offset, int length, std::vector<BufferChunkStruct>& chunks)
{
    chunks.clear();
    if (m_pBuffer && offset >= 0 && offset <= m_nDataInBuffer && length >= 0)
        chunks.push_back({m_pBuffer.get() + offset, std::min(length, m_nDataInBuffer - offset)});
    return static_cast<int>(chunks.size());
}

void CBuffer::Clear()
{
    m_nDataInBuffer = m_nCurPos = m_nAbsoluteStart = 0;
}

IMPLEMENT_DYNCREATE(CCyclicBuffer, CBuffer)

CCyclicBuffer::CCyclicBuffer(int size) : CBuffer(size) {}

std::pair<BufferChunkStruct, BufferChunkStruct> CCyclicBuffer::Split(int position, int length) const
{
    // Two values of an int cannot overflow an unsigned.
    const int index = m_nBufSize > 0 ? (static_cast<unsigned>(m_nRingStart) + position) % m_nBufSize : 0;
    const int beforeWrap = std::min(length, m_nBufSize - index);
    return {{m_pBuffer.get() + index, beforeWrap}, {m_pBuffer.get(), length - beforeWrap}};
}

void CCyclicBuffer::CopyOut(int position, int length, void* destination) const
{
    const auto [first, second] = Split(position, length);
    BYTE* const middle = std::copy_n(first.pData, first.nLength, static_cast<BYTE*>(destination));
    std::copy_n(second.pData, second.nLength, middle);
}

void CCyclicBuffer::MoveHeldBytesTo(BYTE* block)
{
    CopyOut(0, m_nDataInBuffer, block);
    m_nRingStart = 0;
}

int CCyclicBuffer::Write(void* data, int count)
{
    RequireBlock();
    const qx::ScopedLock lock(m_lock);
    const int cursor = GetCurPos();
    const int written = std::clamp(count, 0, m_nBufSize - cursor);
    const auto [first, second] = Split(cursor, written);
    const auto* bytes = static_cast<const BYTE*>(data);
    std::copy_n(bytes, first.nLength, first.pData);
    std::copy_n(bytes + first.nLength, second.nLength, second.pData);
    return FinishWrite(cursor, written);
}

int CCyclicBuffer::WriteWithAutorelease(void* data, int count)
{
    auto* bytes = static_cast<BYTE*>(data);
    if (const int room = m_nBufSize - m_nDataInBuffer; count > room)
    {
        const int skipped = std::max(count - m_nBufSize, 0);
        bytes += skipped;
        count -= skipped;
        ReleaseFromFront(count - room);
    }
    return Write(bytes, count);
}

int CCyclicBuffer::Read(void* destination, int count)
{
    RequireBlock();
    const qx::ScopedLock lock(m_lock);
    const int cursor = GetCurPos();
    const int read = ReadableAtCursor(count);
    if (read > 0)
    {
        CopyOut(cursor, read, destination);
        SetCurPos(cursor + read);
    }
    return read;
}

void CCyclicBuffer::ReleaseFromFront(int count)
{
    const qx::ScopedLock lock(m_lock);
    count = std::clamp(count, 0, m_nDataInBuffer);
    m_nRingStart = static_cast<int>(Split(count, 0).first.pData - m_pBuffer.get());
    DropFromFront(count);
}

int CCyclicBuffer::GetBuffer(int offset, int length, std::vector<BufferChunkStruct>& chunks)
{
    chunks.clear();
    if (!m_pBuffer || offset < 0 || length < 0)
        return 0;
    const auto [first, second] = Split(offset, std::min(length, m_nBufSize));
    chunks.push_back(first);
    if (second.nLength > 0)
        chunks.push_back(second);
    return static_cast<int>(chunks.size());
}

void CCyclicBuffer::Clear()
{
    CBuffer::Clear();
    m_nRingStart = 0;
}
