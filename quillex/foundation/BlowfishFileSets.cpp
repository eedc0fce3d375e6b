// Sets of encrypted files.
#include "Blowfish.h"

#include "Paths.h"
#include "SafeWrite.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace
{

// A set is: the magic, the version and the count of entries; each entry's name and size; the user data's length and
// the user data; and the entries' encrypted streams.
constexpr DWORD kMagic = 0x6B636D73; // "smck"
constexpr int kVersion = 1;
constexpr int kSmallestEntryRecord = 1 + sizeof(int);

struct Block
{
    std::unique_ptr<BYTE[]> bytes;
    int length = 0;
};

// Refuses to allocate for bytes that the file does not have.
std::vector<BYTE> ReadRange(CFile& file, ULONGLONG offset, ULONGLONG count)
{
    if (count > INT_MAX || offset > file.GetLength() || count > file.GetLength() - offset)
        AfxThrowFileException(CFileException::genericException);
    std::vector<BYTE> bytes(count);
    file.Seek(offset, CFile::begin);
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        AfxThrowFileException(CFileException::genericException);
    return bytes;
}

CFile OpenToRead(const char* path)
{
    return CFile(path, CFile::modeRead | CFile::shareDenyWrite);
}

Block EncryptMember(const char* passPhrase, const char* path)
{
    CFile file = OpenToRead(path);
    const std::vector<BYTE> plain = ReadRange(file, 0, file.GetLength());
    Block stream;
    stream.bytes.reset(CBlowFish::EncryptMemory(passPhrase, plain.data(), plain.size(), stream.length));
    if (!stream.bytes)
        AfxThrowMemoryException();
    return stream;
}

// Empty when the entry cannot be had.
Block DecryptEntry(const char* passPhrase, const CBlowFish::CEncryptedFileInfo* set, int index)
{
    Block plain;
    if (!set || index < 0 || index >= std::ssize(set->m_vecSizes))
        return plain;
    try
    {
        const auto entry = set->m_vecSizes.begin() + index;
        CFile file = OpenToRead(set->m_strPath);
        const std::vector<BYTE> stream =
            ReadRange(file, std::accumulate(set->m_vecSizes.begin(), entry, LONGLONG{set->m_nDataOffset}), *entry);
        plain.bytes.reset(CBlowFish::DecryptMemory(passPhrase, stream.data(), stream.size(), plain.length));
    }
    catch (CException* exception)
    {
        exception->Delete();
    }
    return plain;
}

int ReadIntBetween(CArchive& ar, int lowest, ULONGLONG highest)
{
    int value = 0;
    ar >> value;
    if (value < lowest || (value > 0 && static_cast<ULONGLONG>(value) > highest))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    return value;
}

BYTE* CopyOf(const BYTE* bytes, int length)
{
    if (!bytes || length <= 0)
        return nullptr;
    BYTE* const copy = new BYTE[length];
    std::copy_n(bytes, length, copy);
    return copy;
}

} // namespace

CBlowFish::CEncryptedFileInfo::CEncryptedFileInfo(const char* setPath) : m_strPath(setPath)
{
    CFile file = OpenToRead(setPath);
    CArchive ar(&file, CArchive::load);
    DWORD magic = 0, version = 0;
    ar >> magic;
    if (magic != kMagic)
        AfxThrowFileException(CFileException::genericException, -1, setPath);
    ar >> version;

    for (int count = ReadIntBetween(ar, 0, file.GetLength() / kSmallestEntryRecord); count > 0; --count)
    {
        ar >> m_vecNames.emplace_back();
        m_vecSizes.push_back(ReadIntBetween(ar, 0, INT_MAX));
    }

    m_nUserDataLen = ReadIntBetween(ar, INT_MIN, file.GetLength());
    std::vector<BYTE> userData(std::max(m_nUserDataLen, 0));
    if (ar.Read(userData.data(), userData.size()) != userData.size())
        AfxThrowArchiveException(CArchiveException::endOfFile, setPath);
    ar.Close();
    m_nDataOffset = static_cast<int>(file.GetPosition());
    m_pUserData = CopyOf(userData.data(), m_nUserDataLen);
}

CBlowFish::CEncryptedFileInfo::CEncryptedFileInfo(const CEncryptedFileInfo& other)
{
    *this = other;
}

CBlowFish::CEncryptedFileInfo& CBlowFish::CEncryptedFileInfo::operator=(const CEncryptedFileInfo& other)
{
    m_vecNames = other.m_vecNames;
    m_vecSizes = other.m_vecSizes;
    m_nDataOffset = other.m_nDataOffset;
    m_strPath = other.m_strPath;
    delete[] std::exchange(m_pUserData, CopyOf(other.m_pUserData, other.m_nUserDataLen));
    m_nUserDataLen = other.m_nUserDataLen;
    return *this;
}

CBlowFish::CEncryptedFileInfo::~CEncryptedFileInfo()
{
    delete[] m_pUserData;
}

int CBlowFish::CEncryptedFileInfo::FindFileByExt(CString extension) const
{
    const auto found = std::ranges::find_if(
        m_vecNames, [&](const CString& name) { return GetFileExtension(name, false).CompareNoCase(extension) == 0; });
    return found == m_vecNames.end() ? -1 : found - m_vecNames.begin();
}

int CBlowFish::EncryptFileSet(const char* passPhrase, std::vector<CString> files, const char* outFile,
                              const unsigned char* userData, int userDataLength)
{
    if (userDataLength > 0 && !userData)
        return 0;
    const int count = static_cast<int>(files.size());
    return AfxCallGuarded(0, [&] {
        std::vector<Block> streams;
        for (const CString& path : files)
            streams.push_back(EncryptMember(passPhrase, path));

        WriteFileSafely(outFile, [&](CFile& file) {
            CArchive ar(&file, CArchive::store);
            ar << kMagic << kVersion << count;
            for (int i = 0; i < count; ++i)
                ar << GetFileTitleExt(files[i]) << streams[i].length;
            (ar << userDataLength).Write(userData, std::max(userDataLength, 0));
            for (const Block& stream : streams)
                ar.Write(stream.bytes.get(), stream.length);
        });
        return count;
    });
}

bool CBlowFish::DecryptFileFromSet(const char* passPhrase, CEncryptedFileInfo* set, int index, const char* outFile)
{
    const Block plain = DecryptEntry(passPhrase, set, index);
    return plain.bytes && AfxCallGuarded([&] {
               WriteFileSafely(outFile, [&](CFile& file) { file.Write(plain.bytes.get(), plain.length); });
           });
}

bool CBlowFish::DecryptFileFromSetToMem(const char* passPhrase, CEncryptedFileInfo* set, int index,
                                        unsigned char** data, int& length)
{
    Block plain = DecryptEntry(passPhrase, set, index);
    if (!plain.bytes || !data)
        return false;
    *data = plain.bytes.release();
    length = plain.length;
    return true;
}
