#pragma once

#include <quillex/Export.h>

#include <afx.h>

#include <vector>

// Eight bytes as two words, each read with its most significant byte first.
struct SBlock
{
    SBlock(unsigned int leftHalf = 0, unsigned int rightHalf = 0) : left(leftHalf), right(rightHalf) {}

    SBlock& operator^=(const SBlock& other)
    {
        left ^= other.left;
        right ^= other.right;
        return *this;
    }

    unsigned int left;
    unsigned int right;
};

// The Blowfish cipher, and files and memory blocks encrypted with it under a pass phrase. Several threads may use one
// object at once.
class QUILLEX_API CBlowFish
{
public:
    enum Mode
    {
        ECB,
        CBC,
        CFB
    };

    // At most 56 bytes of the key count. An empty one throws the char* "Incorrect key length".
    CBlowFish(const unsigned char* key, size_t keyLength, const SBlock& chain = SBlock());

    // Every call starts from the initial chain. A length that is no positive multiple of 8 throws the char*
    // "Incorrect buffer length". An unknown mode is ECB.
    void Encrypt(unsigned char* buffer, size_t length, int mode = ECB) const;
    void Decrypt(unsigned char* buffer, size_t length, int mode = ECB) const;
    void Encrypt(const unsigned char* in, unsigned char* out, size_t length, int mode = ECB) const;
    void Decrypt(const unsigned char* in, unsigned char* out, size_t length, int mode = ECB) const;
    void ResetChain() { m_blkChain = m_blkInitChain; }

    // Streams. At most 48 bytes of the pass phrase count, and a wrong one is not noticed. An output file is replaced
    // only on success. The caller deletes returned blocks with delete[]; they are null on failure.

    static BOOL EncryptFileA(const char* passPhrase, const char* inFile, const char* outFile);
    static BOOL DecryptFileA(const char* passPhrase, const char* inFile, const char* outFile);
    static unsigned char* EncryptMemory(const char* passPhrase, const unsigned char* data, int length, int& outLength);
    static unsigned char* DecryptMemory(const char* passPhrase, const unsigned char* data, int length, int& outLength);

    // Sets of files. The names and the user data are not encrypted.

    class QUILLEX_API CEncryptedFileInfo
    {
    public:
        // Throws a CFileException for a file that is missing or no set, and a CArchiveException for a damaged one.
        explicit CEncryptedFileInfo(const char* setPath);
        CEncryptedFileInfo(const CEncryptedFileInfo& other);
        CEncryptedFileInfo& operator=(const CEncryptedFileInfo& other);
        ~CEncryptedFileInfo();

        // The extension has no dot, and its case does not matter. -1 when no entry has it.
        int FindFileByExt(CString extension) const;

        std::vector<CString> m_vecNames;
        // As encrypted.
        std::vector<int> m_vecSizes;
        int m_nUserDataLen = 0;
        unsigned char* m_pUserData = nullptr;
        int m_nDataOffset = 0;
        CString m_strPath;
    };

    // Gives the number of files, or 0.
    static int EncryptFileSet(const char* passPhrase, std::vector<CString> files, const char* outFile,
                              const unsigned char* userData = nullptr, int userDataLength = 0);
    static bool DecryptFileFromSet(const char* passPhrase, CEncryptedFileInfo* set, int index, const char* outFile);
    static bool DecryptFileFromSetToMem(const char* passPhrase, CEncryptedFileInfo* set, int index,
                                        unsigned char** data, int& length);

    static const unsigned int scm_auiInitP[18];
    static const unsigned int scm_auiInitS[4][256];

private:
    unsigned int F(unsigned int half) const;
    void Encrypt(SBlock& block) const;
    void Decrypt(SBlock& block) const;

    SBlock m_blkInitChain;
    SBlock m_blkChain;
    unsigned int m_auiP[18];
    unsigned int m_auiS[4][256];
};
