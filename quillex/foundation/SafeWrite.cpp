#include "SafeWrite.h"

#include "Paths.h"

void WriteFileSafely(const char* path, const std::function<void(CFile&)>& write)
{
    const CString name = GetFileTitleExt(path);
    const CString folder = CString(path).Left(CString(path).GetLength() - name.GetLength()) + '.';
    const CString partial = MakeTempFileName(nullptr, folder);
    qx::ScopeExit discard([&] { ::DeleteFileA(partial); });
    {
        CFile file(partial, CFile::modeWrite);
        write(file);
        file.Close();
    }
    if (!::MoveFileExA(partial, path, MOVEFILE_REPLACE_EXISTING))
        CFileException::ThrowOsError(::GetLastError(), path);
    discard.Dismiss();
}
