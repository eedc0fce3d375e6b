/*
 * Moves byte ranges inside one open file through a buffer of at most 64 KB, and opens gaps by
 * growing the file and moving its tail up.
 */
#include <quillex/audio/FileBlocks.h>

#include <algorithm>

namespace
{

constexpr __int64 kMoveBufferBytes = 65'536;

} // namespace

bool MoveFileBlock(__int64 destination, __int64 source, __int64 count, CFile& file)
{
    if (destination == source || count <= 0)
        return true;
    return AfxCallGuarded(false, [&] {
        std::vector<BYTE> buffer(static_cast<size_t>(std::min(count, kMoveBufferBytes)));
        for (__int64 moved = 0; moved < count;)
        {
            const auto piece = static_cast<UINT>(std::min(count - moved, kMoveBufferBytes));
            // Moving up begins with the last piece, or it would overwrite bytes not yet read. For
            // 100,000 bytes, the first piece is at offset 34,464 and the second at 0.
            const __int64 offset = destination > source ? count - moved - piece : moved;
            file.Seek(source + offset, CFile::begin);
            // The pieces moved before a short read stay moved.
            if (file.Read(buffer.data(), piece) != piece)
                return false;
            file.Seek(destination + offset, CFile::begin);
            file.Write(buffer.data(), piece);
            moved += piece;
        }
        return true;
    });
}

bool InsertFileSpace(__int64 offset, __int64 count, CFile& file)
{
    return AfxCallGuarded(false, [&] {
        const __int64 oldLength = file.GetLength();
        file.SetLength(oldLength + count);
        // At the old end nothing is left to move, and growing the file was enough.
        return MoveFileBlock(offset + count, offset, oldLength - offset, file);
    });
}
