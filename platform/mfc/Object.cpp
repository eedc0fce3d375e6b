// Run-time classes and exceptions.
#include <afxwin.h>

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    return this == base || (m_pfnGetBaseClass && m_pfnGetBaseClass()->IsDerivedFrom(base));
}

CRuntimeClass* CObject::GetThisClass()
{
    static CRuntimeClass runtimeClass{"CObject", sizeof(CObject), nullptr, nullptr};
    return &runtimeClass;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return GetThisClass();
}

CObject::~CObject() = default;
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

IMPLEMENT_DYNAMIC(CException, CObject)

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CString CException::Describe() const
{
    return {};
}

BOOL CException::GetErrorMessage(char* buffer, UINT size, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    const CString text = Describe();
    ::lstrcpynA(buffer, text, static_cast<int>(size));
    return !text.IsEmpty();
}

int CException::ReportError(UINT type, UINT messageId)
{
    char text[512];
    if (GetErrorMessage(text, sizeof text))
        return AfxMessageBox(text, type);
    return messageId ? AfxMessageBox(messageId, type) : AfxMessageBox("The operation failed.", type);
}

#define IMPLEMENT_SIMPLE_EXCEPTION(Class, text)                                                                        \
    IMPLEMENT_DYNAMIC(Class, CException)                                                                               \
    CString Class::Describe() const                                                                                    \
    {                                                                                                                  \
        return text;                                                                                                   \
    }

IMPLEMENT_SIMPLE_EXCEPTION(CMemoryException, "Out of memory.")
IMPLEMENT_SIMPLE_EXCEPTION(CNotSupportedException, "The operation is not supported.")
IMPLEMENT_SIMPLE_EXCEPTION(CInvalidArgException, "An argument is not valid.")
IMPLEMENT_SIMPLE_EXCEPTION(CResourceException, "A resource is not available.")
IMPLEMENT_SIMPLE_EXCEPTION(CUserException, "")

IMPLEMENT_DYNAMIC(CFileException, CException)

int CFileException::OsErrorToException(LONG osError)
{
    switch (osError)
    {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_DIR_NOT_EMPTY:
        return removeCurrentDir;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

void CFileException::ThrowOsError(LONG osError, const char* fileName)
{
    AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

CString CFileException::Describe() const
{
    static constexpr const char* kTexts[] = {
        "No error occurred with %s.",
        "An error occurred while accessing %s.",
        "%s was not found.",
        "The path of %s is not valid.",
        "Too many files are open to open %s.",
        "Access to %s was denied.",
        "%s is not open.",
        "%s is in use as the current folder.",
        "The folder of %s is full.",
        "A seek in %s failed.",
        "A hardware error occurred while accessing %s.",
        "%s is in use by another program.",
        "A part of %s is locked.",
        "The disk became full while writing %s.",
        "The end of %s was reached.",
    };
    CString text;
    text.Format(kTexts[m_cause >= none && m_cause <= endOfFile ? m_cause : genericException],
                m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName);
    return text;
}

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CString CArchiveException::Describe() const
{
    const CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    switch (m_cause)
    {
    case readOnly:
        return "Cannot write to " + name + ", which is being read.";
    case writeOnly:
        return "Cannot read from " + name + ", which is being written.";
    case endOfFile:
        return "The end of " + name + " was reached.";
    default:
        return "The content of " + name + " is not valid.";
    }
}

void AfxThrowMemoryException()
{
    // There may be no memory left for a new one.
    static CMemoryException exception(FALSE);
    throw &exception;
}

void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}

void AfxThrowInvalidArgException()
{
    throw new CInvalidArgException;
}

void AfxThrowResourceException()
{
    throw new CResourceException;
}

void AfxThrowUserException()
{
    throw new CUserException;
}

void AfxThrowFileException(int cause, LONG osError, const char* fileName)
{
    throw new CFileException(cause, osError, fileName);
}

void AfxThrowArchiveException(int cause, const char* archiveName)
{
    throw new CArchiveException(cause, archiveName);
}
