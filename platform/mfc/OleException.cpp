#include <afxdisp.h>

IMPLEMENT_DYNAMIC(COleException, CException)

CString COleException::Describe() const
{
    char* text = nullptr;
    ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, DWORD(m_sc), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    CString message = text;
    ::LocalFree(text);
    message.TrimRight();
    if (message.IsEmpty())
        message.Format("OLE error 0x%08lX.", static_cast<unsigned long>(m_sc));
    return message;
}

void AfxThrowOleException(SCODE code)
{
    throw new COleException(code);
}
