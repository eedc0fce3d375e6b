#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// Asks the user whether to look for updates, and how often to ask. Both buttons end it with IDOK.
class QUILLEX_API CVersionCheckDialog : public CDialog
{
    DECLARE_DYNAMIC(CVersionCheckDialog)
public:
    explicit CVersionCheckDialog(CWnd* parent = nullptr);
    ~CVersionCheckDialog() override;

    int m_bCheckEvery = 0;
    int m_nDays = 0;
    // Opened in the browser for "Yes", unless it is empty.
    CString m_strLink;
    CString m_strSite;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnGo();

    DECLARE_MESSAGE_MAP()

private:
    std::pair<int, int> m_initialValues;
};

// Reminds the user, at most once in a chosen number of days, to look for a newer version of the host. It makes no
// request itself. Its settings are in the profile section "VersionCheck".
class QUILLEX_API CVersionChecker
{
public:
    CVersionChecker();
    CVersionChecker(const CVersionChecker&) = default;
    CVersionChecker& operator=(const CVersionChecker&) = default;
    ~CVersionChecker();

    // Shows the dialog when it is due, and then saves the settings.
    void CheckVersion();
    // Reads the host's file version; without one it is 1.0.1.
    void GetVersionFromResource();
    // Also reads the version.
    void LoadFromRegistry();
    void SaveToRegistry();

    // Empty while there is no address.
    CString GetVersionCheckLink() const;
    int GetVersionNumber() const;
    int GetVersionNumberV2() const;
    CString GetVersionString() const;

    // When set, a checker loads its settings as it is made and saves them at its end.
    static bool m_bAutoRegistry;
    // The host's, set before a checker is made: the server of the version page, and the name that the user knows it by.
    static CString c_strCheckHost;
    static CString c_strSiteName;

    CString m_strCheckURL;
    CString m_strProduct = "cantivo";
    CString m_strSite;
    int m_nBuild = 1;
    int m_nMinor = 0;
    int m_nMajor = 1;
    int m_nQFE = 0;
    BOOL m_bEnabled = TRUE;
    int m_nIntervalDays = 7;
    __time64_t m_tLastCheck;
};
