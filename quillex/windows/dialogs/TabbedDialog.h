#pragma once

#include <quillex/Export.h>
#include <quillex/windows/DibWnd.h>

#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxtempl.h>

// A dialog that shows the host's property pages one at a time under a tab control, fading from one page into the
// next when the user switches. The library's template 19035 fits; a host's own template names its tab control in
// m_nTabCtrlId. Pages are added once the dialog is initialised (in a derived OnInitDialog, after this one's) and
// stay the host's objects. OK takes the data of every page, after the current one has validated. For the thread
// that runs the dialog.
class QUILLEX_API CTabbedDialog : public CDialog
{
    DECLARE_DYNAMIC(CTabbedDialog)
public:
    explicit CTabbedDialog(int templateId, CWnd* parent = nullptr);
    ~CTabbedDialog() override;

    // A PNG resource of the host or the library gives the tab an icon; below 1 it has none.
    void AddPage(CPropertyPage* page, int templateId, CString title, int pngIconId = 0);
    // Nothing for an index outside the pages.
    void SelectPage(int index);

    BOOL OnInitDialog() override;

    CTabCtrl m_tabCtrl;
    CArray<CPropertyPage*, CPropertyPage*> m_pages;
    int m_nCurrentPage = -1;
    // Covers the pages while they change.
    CDibWnd m_wndDib;
    // 0 takes the first icon's size.
    int m_nTabIconWidth = 0;
    int m_nTabIconHeight = 0;
    CImageList m_imageList;
    int m_nInitialPage = 0;
    HMODULE m_hUxTheme;
    int m_nTabCtrlId;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    void OnTabSelChanging(NMHDR* header, LRESULT* result);
    void OnTabSelChanged(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    CRect PageArea();
    int AddTabIcon(int pngIconId);
    void CoverPages(const CDib& picture, const CRect& area);
    void FadeInto(const CDib& from, const CDib& to);
    void PaintOverlay(const CDib& picture);
};
