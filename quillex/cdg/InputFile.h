#pragma once

#include <quillex/cdg/Pack.h>

#include <memory>
#include <vector>

// Hands out the packs of a .cdg file or of a disc image. It reads ahead, so the position of a caller's CFile says
// nothing about the next pack. One thread uses a reader at a time.
class QUILLEX_API CCDGInputFile
{
public:
    CCDGInputFile();
    virtual ~CCDGInputFile();

    // A name whose last three characters are "bin" is taken for a disc image.
    virtual BOOL Open(const char* name, UINT openFlags, CFileException* error = nullptr);
    // The file stays the caller's.
    BOOL Open(CFile* file, bool isCdg);
    virtual void Close();

    // In bytes.
    virtual ULONGLONG GetLength() const;
    // Only whole sectors count.
    int GetPackCount() const;
    int GetNextPackNumber() const { return m_nNextPack; }

    // False, with the pack unchanged, at the end of the file or after an error.
    bool GetNextPack(CCDGEmulatorPack& pack);
    // Writes up to count packs of 24 bytes, and gives their number.
    int Read(BYTE* buffer, int count);
    bool SeekToPack(int pack);

    static double PackToTime(int pack);
    static int TimeToPack(double seconds);

private:
    LONGLONG OffsetOf(int pack) const;
    const BYTE* FindInBlock(LONGLONG offset) const;
    bool ReadBlock(LONGLONG offset, UINT size);

    CFile* m_pFile = nullptr;
    std::unique_ptr<CFile> m_pOwnedFile;
    int m_nStride = CDG::kSubcodeBytesPerSector;
    int m_nNextPack = 0;

    std::vector<BYTE> m_block;
    LONGLONG m_blockOffset = 0;
    UINT m_blockSize = 0;
};
