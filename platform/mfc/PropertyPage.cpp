#include <afxdlgs.h>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CPropertyPage(MAKEINTRESOURCEA(templateId), captionId)
{
    m_nIDTemplate = templateId;
}

CPropertyPage::CPropertyPage(const char* templateName, UINT captionId) : CDialog(templateName)
{
    if (captionId)
        m_strCaption.LoadString(captionId);
}
