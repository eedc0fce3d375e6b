#pragma once

#include <quillex/foundation/Locks.h>

#include <vector>

// A stretch of a buffer's own block. It is valid until the block is freed or replaced.
struct BufferChunkStruct
{
    BYTE* pData;
    int nLength;
};

// Holds bytes at the positions 0 to GetDataInBuffer() - 1, with one cursor for all users. Reading leaves the bytes
// held until they are released. Read, Write, SetCurPos, AllocateBuffer and the releases are each safe between threads;
// a sequence such as SetCurPos and Read needs a lock of the user's. Failures are a CFileException (no block, or a
// cursor outside 0 to the capacity) or a CMemoryException.
class QUILLEX_API CBuffer : public CObject
{
    DECLARE_DYNCREATE(CBuffer)
public:
    static constexpr int kDefaultSize = 65536;

    explicit CBuffer(int size = kDefaultSize);
    ~CBuffer() override;

    // Empties the buffer and gives it a new block; -1 keeps the capacity.
    void AllocateBuffer(int size = -1);
    // Keeps the held bytes. Fewer than are held is a CInvalidArgException.
    void Resize(int size);
    void FreeBuffer();

    // The position in the whole stream of the first held byte.
    void SetAbsoluteBufferStart(int start) { m_nAbsoluteStart = start; }
    int GetAbsoluteBufferStart() const { return m_nAbsoluteStart; }
    int GetBufSize() const { return m_nBufSize; }
    int GetDataInBuffer() const { return m_nDataInBuffer; }

    virtual int GetCurPos();
    // Gives the previous cursor. The new one may stand beyond the held bytes.
    virtual int SetCurPos(int position);
    // These give the number of bytes moved.
    virtual int Write(void* data, int count, bool grow);
    virtual int Read(void* destination, int count);
    virtual void ReleaseFromFront(int count);
    virtual void ReleaseFromEnd(int count);
    virtual BOOL IsEOF();
    virtual int GetFreeBufSpace();
    // Describes a stretch without copying it, and gives the number of chunks.
    virtual int GetBuffer(int offset, int length, std::vector<BufferChunkStruct>& chunks);
    virtual void Clear();

protected:
    // Copies the held bytes, in order, to the start of the block that is about to replace the present one.
    virtual void MoveHeldBytesTo(BYTE* block);

    void RequireBlock() const;
    // The steps that do not depend on where in the block a position lies.
    int ReadableAtCursor(int count);
    int FinishWrite(int cursor, int written);
    void DropFromFront(int count);

    int m_nBufSize;
    qx::UniqueMalloc<BYTE> m_pBuffer;
    int m_nDataInBuffer = 0;
    int m_nCurPos = 0;
    int m_nAbsoluteStart = 0;
    CCriticalSection m_critSec;
    CSingleLockEx m_lock{&m_critSec};
};

// A CBuffer whose held bytes wrap around the end of the block, so that releasing from the front moves nothing.
// Write with the two-argument Write: the inherited one ignores the wrap.
class QUILLEX_API CCyclicBuffer : public CBuffer
{
    DECLARE_DYNCREATE(CCyclicBuffer)
public:
    explicit CCyclicBuffer(int size = kDefaultSize);

    int Read(void* destination, int count) override;
    void ReleaseFromFront(int count) override;
    // One or, across the wrap, two chunks. The length is cut to the capacity, not to the held bytes.
    int GetBuffer(int offset, int length, std::vector<BufferChunkStruct>& chunks) override;
    void Clear() override;

    using CBuffer::Write;
    virtual int Write(void* data, int count);
    // Makes room by releasing the oldest bytes. Of more than the capacity only the last bytes are written.
    virtual int WriteWithAutorelease(void* data, int count);

protected:
    void MoveHeldBytesTo(BYTE* block) override;

    int m_nRingStart = 0;

private:
    // The second chunk is empty unless the stretch wraps.
    std::pair<BufferChunkStruct, BufferChunkStruct> Split(int position, int length) const;
    void CopyOut(int position, int length, void* destination) const;
};
