/*
 * Checks a linear buffer and a ring that share one interface: a cursor for reading and writing,
 * release from either end, and access to the held bytes as chunks. Write and Read work at the
 * cursor, so the helpers set it before each use. Most ring tests start from data that already
 * wraps round the end of the block, and the last one passes a long stream between two threads.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

#include <thread>

namespace
{

// Gives the bytes from the oldest on without releasing them, but moves the cursor to their end.
std::string Held(CBuffer& buffer)
{
    std::string bytes(buffer.GetBufSize(), '\0');
    buffer.SetCurPos(0);
    bytes.resize(buffer.Read(bytes.data(), bytes.size()));
    return bytes;
}

// The cursor has to be put behind the held data first, or the write would overwrite it. Returns
// how many bytes were accepted, which may be fewer than given.
int Append(CCyclicBuffer& ring, std::string bytes)
{
    ring.SetCurPos(ring.GetDataInBuffer());
    return ring.Write(bytes.data(), bytes.size());
}

// Ten bytes, of which "abcdefg" are held from index 8 on.
struct WrappedRing : testing::Test
{
    WrappedRing()
    {
        Append(ring, "--------ab");
        // Offset 0 is index 0 of the block only until the release below moves the front to index
        // 8, so the block's address has to be taken now.
        ring.GetBuffer(0, 1, chunks);
        block = chunks[0].pData;
        ring.ReleaseFromFront(8);
        Append(ring, "cdefg");
    }

    CCyclicBuffer ring{10};
    std::vector<BufferChunkStruct> chunks;
    BYTE* block;
};

TEST(Buffer, StopsAtItsCapacityUnlessItMayGrow)
{
    std::string bytes = test::RandomBytes(1200);
    CBuffer fixed(1000), growing(1000);
    EXPECT_TRUE(fixed.IsEOF());
    EXPECT_EQ(fixed.Write(bytes.data(), 1200, false), 1000);
    EXPECT_EQ(fixed.GetFreeBufSpace(), 0);
    EXPECT_EQ(growing.Write(bytes.data(), 1200, true), 1200);
    EXPECT_EQ(growing.GetBufSize(), 1200);
    EXPECT_EQ(Held(growing), bytes);
}

TEST(Buffer, ReleasesFromBothEnds)
{
    CBuffer buffer(20);
    char digits[] = "0123456789";
    buffer.Write(digits, 10, false);
    buffer.ReleaseFromFront(3);
    EXPECT_EQ(buffer.GetCurPos(), 7);
    // Leaves 5 bytes with the cursor still at 7, past their end. Reading there gives nothing, yet
    // IsEOF is false.
    buffer.ReleaseFromEnd(2);
    EXPECT_EQ(buffer.Read(digits, 1), 0);
    EXPECT_FALSE(buffer.IsEOF());
    EXPECT_EQ(Held(buffer), "34567");

    std::vector<BufferChunkStruct> chunks;
    ASSERT_EQ(buffer.GetBuffer(2, 100, chunks), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(chunks[0].pData), chunks[0].nLength), "567");
    for (const auto& [offset, length] : {std::pair{6, 1}, {-1, 1}, {0, -1}})
        EXPECT_EQ(buffer.GetBuffer(offset, length, chunks), 0) << offset << ' ' << length;

    // Releasing more than is held releases just the 5 bytes left. With the 3 released before, the
    // start is at 8; bytes released from the end don't count.
    buffer.ReleaseFromFront(100);
    EXPECT_EQ(buffer.GetAbsoluteBufferStart(), 8);
    EXPECT_EQ(buffer.GetDataInBuffer(), 0);
}

TEST(Buffer, ThrowsForABadCursorOrWithoutABlock)
{
    const std::unique_ptr<CBuffer> buffer(static_cast<CBuffer*>(RUNTIME_CLASS(CCyclicBuffer)->CreateObject()));
    EXPECT_EQ(buffer->SetCurPos(65536), 0);
    EXPECT_EQ(test::CauseThrownBy<CFileException>([&] { buffer->SetCurPos(65537); }), 9);
    EXPECT_EQ(test::CauseThrownBy<CFileException>([&] { buffer->SetCurPos(-1); }), 9);
    // The two refused moves left the cursor where it was.
    EXPECT_EQ(buffer->GetCurPos(), 65536);

    char byte = 0;
    // Without a block, reading and writing throw even where growth is allowed, while a release
    // does nothing. A new allocation makes the buffer usable again.
    buffer->FreeBuffer();
    EXPECT_EQ(test::CauseThrownBy<CFileException>([&] { buffer->Read(&byte, 1); }), 1);
    EXPECT_EQ(test::CauseThrownBy<CFileException>([&] { buffer->Write(&byte, 1, true); }), 1);
    buffer->ReleaseFromFront(1);
    EXPECT_THROW(buffer->AllocateBuffer(-2), CMemoryException*);
    buffer->AllocateBuffer(4);
    EXPECT_EQ(buffer->Write(&byte, 1, false), 1);
}

TEST_F(WrappedRing, DescribesAStretchAsOneOrTwoChunks)
{
    using Chunks = std::vector<std::pair<int, int>>;
    // Offset 3 is index (8 + 3) % 10 = 1. A length of 99 is cut to the capacity of 10 and not to
    // the 7 bytes held. The chunks of the case before are still in the vector, so a refused
    // request also has to empty it.
    const struct
    {
        int offset, length;
        Chunks expected;
    } cases[] = {{0, 7, {{8, 2}, {0, 5}}}, {3, 2, {{1, 2}}}, {0, 99, {{8, 2}, {0, 8}}}, {-1, 2, {}}, {0, -1, {}}};
    for (const auto& [offset, length, expected] : cases)
    {
        EXPECT_EQ(ring.GetBuffer(offset, length, chunks), std::ssize(expected));
        Chunks actual;
        for (const BufferChunkStruct& chunk : chunks)
            actual.emplace_back(chunk.pData - block, chunk.nLength);
        EXPECT_EQ(actual, expected) << offset << ' ' << length;
    }
}

TEST_F(WrappedRing, KeepsItsOrderWhenResized)
{
    ring.Resize(12);
    // Seven of the 12 bytes are taken, so 5 of these 7 still fit.
    EXPECT_EQ(Append(ring, "hijklmn"), 5);
    EXPECT_EQ(Held(ring), "abcdefghijkl");
}

TEST_F(WrappedRing, DropsTheOldestBytesToMakeRoom)
{
    char some[] = "12345", many[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    // 7 + 5 is 2 more than fit, so "ab" goes and the start moves from 8 to 10.
    EXPECT_EQ(ring.WriteWithAutorelease(some, 5), 5);
    EXPECT_EQ(Held(ring), "cdefg12345");
    EXPECT_EQ(ring.WriteWithAutorelease(many, 25), 10);
    EXPECT_EQ(Held(ring), "PQRSTUVWXY");
    // The second write pushed out the 10 held bytes, from 10 to 20. The 15 input bytes that never
    // entered the ring aren't counted.
    EXPECT_EQ(ring.GetAbsoluteBufferStart(), 20);
}

TEST(CyclicBuffer, CarriesAStreamBetweenThreads)
{
    const std::string sent = test::RandomBytes(10'000'000);
    CCyclicBuffer ring(4097);
    CCritSecEx section;
    // Declared after the ring and the lock, so it is joined before they are destroyed. The yield
    // is in the loop header and runs once the lock of the round is released.
    std::jthread producer([&] {
        for (size_t done = 0; done < sent.size(); std::this_thread::yield())
        {
            const CAutoLockEx lock(&section);
            done += Append(ring, sent.substr(done, 3001));
        }
    });

    std::string received;
    for (; received.size() < sent.size(); std::this_thread::yield())
    {
        const CAutoLockEx lock(&section);
        // Held moves the cursor that Append uses as well, so both sides may touch the ring only
        // under the lock. Just the piece taken is released; the rest stays for later rounds.
        const std::string piece = Held(ring).substr(0, 2503);
        ring.ReleaseFromFront(piece.size());
        received += piece;
    }
    EXPECT_TRUE(received == sent);
    EXPECT_EQ(ring.GetAbsoluteBufferStart(), std::ssize(sent));
}

} // namespace
