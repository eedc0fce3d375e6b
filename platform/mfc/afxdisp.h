// The failure of an OLE or shell call.
#pragma once

#include <afx.h>

class AFX_API COleException : public CException
{
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE code) : m_sc(code) {}

    // The HRESULT of the call that failed.
    SCODE m_sc;

protected:
    CString Describe() const override;
};

[[noreturn]] AFX_API void AfxThrowOleException(SCODE code);
