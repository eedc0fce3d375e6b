#include "RegistryArchive.h"

#include "ProfileKeys.h"
#include "Registry.h"
#include "SafeWrite.h"
#include "Shell.h"
#include "Text.h"

#include <exception>

namespace
{

// The entry holds the hex text, or one of these. Part 0 then holds the text's length, or the file's path.
constexpr char kInParts[] = "MULTIPLE_REGISTRY_KEY_973054003";
constexpr char kInFile[] = "EXTERNAL_FILE_Q4FiWykh1kj33Zqr";
constexpr int kCharactersPerValue = 16'380;
constexpr int kSmallestFile = 1'000'000;
constexpr ULONGLONG kFileTooLarge = 100'000'000;
constexpr char kFileFolder[] = "R";

template <class Action>
void AsArchiveOperation(Action action)
{
    if (!AfxCallGuarded(action))
        AfxThrowArchiveException(CArchiveException::genericException);
}

int PartCountOf(const CString& text)
{
    return (text.GetLength() + kCharactersPerValue - 1) / kCharactersPerValue;
}

} // namespace

// The memory file ends before the base class does, which must therefore not flush.
CRegistryArchive::CRegistryArchive(std::unique_ptr<CMemFile> file, LPCSTR section, LPCSTR entry, int mode)
    : CArchive(file.get(), mode | bNoFlushOnDelete), m_pMemFile(std::move(file)), m_strSection(section),
      m_strEntry(entry), m_nExceptionsAtStart(std::uncaught_exceptions())
{}

CRegistryArchive::CRegistryArchive(LPCSTR section, LPCSTR entry, int mode)
    : CRegistryArchive(std::make_unique<CMemFile>(), section, entry, mode)
{
    if (IsLoading())
        Load();
}

CRegistryArchive::~CRegistryArchive() noexcept(false)
{
    // Half an archive must not replace a whole one.
    if (IsStoring() && std::uncaught_exceptions() == m_nExceptionsAtStart)
        Store();
}

CString CRegistryArchive::GetPlaceholder()
{
    return kInParts;
}

CString CRegistryArchive::GetPlaceholder2()
{
    return kInFile;
}

int CRegistryArchive::GetMaxSize()
{
    return kCharactersPerValue;
}

int CRegistryArchive::GetMaxSizeTotal()
{
    return kSmallestFile;
}

CString CRegistryArchive::GetSubKey(int n) const
{
    CString name;
    name.Format("%s_PART%d", m_strEntry, n);
    return name;
}

CString CRegistryArchive::GetKeyFilePath() const
{
    const CString company = GetAppDataSubfolderPath(AfxGetApp()->m_pszRegistryKey, true);
    const CString folder = JoinPaths(JoinPaths(JoinPaths(company, AfxGetAppName()), kFileFolder), m_strSection);
    CreateFolderPath(folder);
    return JoinPaths(folder, m_strEntry);
}

void CRegistryArchive::Load()
{
    CString text = AfxGetApp()->GetProfileString(m_strSection, m_strEntry);
    if (text.IsEmpty())
        AfxThrowArchiveException(CArchiveException::genericException);
    if (text == kInFile)
        return AsArchiveOperation([this] { LoadFile(); });

    bool complete = true;
    if (text == kInParts)
        text = JoinParts(complete);
    int size = 0;
    m_pLoadBuffer.reset(HexStringToBytes(text, &size));
    m_pMemFile->Attach(m_pLoadBuffer.get(), size);

    // Storing never leaves this much in the profile, but a profile from elsewhere may have it.
    if (size > kSmallestFile && complete)
    {
        SaveToFile(m_pLoadBuffer.get(), size);
        for (int part = 1; part <= PartCountOf(text) && !ApplicationKeyPath().IsEmpty(); ++part)
            CRegistry(HKEY_CURRENT_USER).Delete(SectionKeyPath(m_strSection), GetSubKey(part));
    }
}

void CRegistryArchive::LoadFile()
{
    CFile file(GetKeyFilePath(), CFile::modeRead | CFile::shareDenyWrite);
    const ULONGLONG length = file.GetLength();
    if (length == 0 || length >= kFileTooLarge)
        return;
    m_pLoadBuffer = std::make_unique<BYTE[]>(length);
    m_pMemFile->Attach(m_pLoadBuffer.get(), file.Read(m_pLoadBuffer.get(), length));
}

// Stops after a part that is missing or short: what follows it would stand in the wrong place.
CString CRegistryArchive::JoinParts(bool& complete) const
{
    CString text;
    int left = AfxGetApp()->GetProfileInt(m_strSection, GetSubKey(0), 0);
    for (int part = 1; left > 0 && complete; ++part, left -= kCharactersPerValue)
    {
        const CString slice = AfxGetApp()->GetProfileString(m_strSection, GetSubKey(part));
        text += slice;
        complete = slice.GetLength() >= std::min(left, kCharactersPerValue);
    }
    return text;
}

void CRegistryArchive::Store()
{
    Flush();
    const int length = static_cast<int>(m_pMemFile->GetLength());
    const qx::UniqueMalloc<BYTE> bytes(m_pMemFile->Detach());
    if (length >= kSmallestFile)
        SaveToFile(bytes.get(), length);
    else
        StoreText(BytesToHexString(bytes.get(), length, false));
}

void CRegistryArchive::StoreText(const CString& text)
{
    CWinApp& app = *AfxGetApp();
    const bool inParts = text.GetLength() > kCharactersPerValue;
    if (inParts)
    {
        for (int part = 1; part <= PartCountOf(text); ++part)
            app.WriteProfileString(m_strSection, GetSubKey(part),
                                   text.Mid((part - 1) * kCharactersPerValue, kCharactersPerValue));
        app.WriteProfileInt(m_strSection, GetSubKey(0), text.GetLength());
    }
    app.WriteProfileString(m_strSection, m_strEntry, inParts ? kInParts : text.GetString());
}

void CRegistryArchive::SaveToFile(const void* data, int length)
{
    const CString path = GetKeyFilePath();
    AsArchiveOperation([&] { WriteFileSafely(path, [&](CFile& file) { file.Write(data, std::max(length, 0)); }); });
    AfxGetApp()->WriteProfileString(m_strSection, m_strEntry, kInFile);
    AfxGetApp()->WriteProfileString(m_strSection, GetSubKey(0), path);
}

void CRegistryArchive::DeleteOld()
{
    const CString key = SectionKeyPath(m_strSection);
    CRegistry registry(HKEY_CURRENT_USER);
    CRegistryValue value;
    for (int part = 0; !key.IsEmpty() && registry.Read(key, GetSubKey(part), value); ++part)
        registry.Delete(key, GetSubKey(part));
}
