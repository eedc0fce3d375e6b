/*
 * Decides whether a reminder to look for updates is due, shows it, and keeps the answers in the
 * application's profile. CheckVersion compares the time of the last reminder with the interval,
 * passes the settings and a link built from the version to the dialog, then copies the settings
 * back and saves them. The static host values and the automatic flag are read during construction,
 * so they must be set before that. Without the flag, saved settings take effect only after a call
 * to LoadFromRegistry.
 */
#include "VersionChecker.h"

#include <quillex/foundation/FileVersionInfo.h>
#include <quillex/foundation/Links.h>
#include <quillex/resources/resource.h>

#include <ctime>
#include <tuple>

namespace
{

constexpr char kSection[] = "VersionCheck";
constexpr char kEnabledEntry[] = "EnableVersionCheck";
constexpr char kIntervalEntry[] = "VersionCheckInterval";
constexpr char kLastCheckEntry[] = "LastVersionCheck";
constexpr char kPagePath[] = "/src/versioncheck.php";
// As it stands in the dialog's template.
constexpr char kSitePlaceholder[] = "our website";
constexpr int kMostDays = 1000;
constexpr int kSecondsPerDay = 86'400;

// Long enough ago for the first check to be due at once.
__time64_t StartOf2005()
{
    std::tm time{.tm_mday = 1, .tm_year = 2005 - 1900, .tm_isdst = -1};
    return _mktime64(&time);
}

} // namespace

IMPLEMENT_DYNAMIC(CVersionCheckDialog, CDialog)

BEGIN_MESSAGE_MAP(CVersionCheckDialog, CDialog)
    ON_BN_CLICKED(IDC_VERSION_GO, &CVersionCheckDialog::OnGo)
END_MESSAGE_MAP()

CVersionCheckDialog::CVersionCheckDialog(CWnd* parent) : CDialog(IDD_VERSION_CHECK, parent) {}
CVersionCheckDialog::~CVersionCheckDialog() = default;

void CVersionCheckDialog::DoDataExchange(CDataExchange* exchange)
{
    DDX_Check(exchange, IDC_VERSION_CHECK_EVERY, m_bCheckEvery);
    DDX_Text(exchange, IDC_VERSION_DAYS, m_nDays);
    DDV_MinMaxInt(exchange, m_nDays, 1, kMostDays);
}

BOOL CVersionCheckDialog::OnInitDialog()
{
    // Taken before the first exchange, so that OnCancel can put back what the caller passed in.
    m_initialValues = {m_bCheckEvery, m_nDays};
    CDialog::OnInitDialog();
    for (const int id : {IDC_VERSION_QUESTION, IDC_VERSION_GO})
    {
        CString text;
        GetDlgItemText(id, text);
        if (!m_strSite.IsEmpty() && text.Replace(kSitePlaceholder, m_strSite) > 0)
            SetDlgItemText(id, text);
    }
    return TRUE;
}

// An exchange that was refused has already stored what it refused.
void CVersionCheckDialog::OnCancel()
{
    // CheckVersion copies both values back whatever way the dialog ended, so cancelling has to
    // restore them here.
    std::tie(m_bCheckEvery, m_nDays) = m_initialValues;
    CDialog::OnCancel();
}

void CVersionCheckDialog::OnGo()
{
    // A day count outside 1 to 1000 fails the exchange, and the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    if (!m_strLink.IsEmpty())
        OpenUrlInBrowser(m_strLink, SW_SHOW);
}

bool CVersionChecker::m_bAutoRegistry = false;
CString CVersionChecker::c_strCheckHost;
CString CVersionChecker::c_strSiteName;

CVersionChecker::CVersionChecker() : m_strSite(c_strSiteName), m_tLastCheck(StartOf2005())
{
    if (!c_strCheckHost.IsEmpty())
        m_strCheckURL = "http://" + c_strCheckHost + kPagePath;
    if (m_bAutoRegistry)
        LoadFromRegistry();
}

CVersionChecker::~CVersionChecker()
{
    if (m_bAutoRegistry)
        SaveToRegistry();
}

void CVersionChecker::GetVersionFromResource()
{
    CFileVersionInfo version;
    const bool found = version.Create(AfxGetInstanceHandle());
    // MAKELONG takes the low word first, so the fallback pair reads as major 1, minor 0, build 1,
    // QFE 0.
    const DWORD high = found ? version.m_FileInfo.dwFileVersionMS : MAKELONG(0, 1);
    const DWORD low = found ? version.m_FileInfo.dwFileVersionLS : MAKELONG(0, 1);
    m_nMajor = HIWORD(high);
    m_nMinor = LOWORD(high);
    m_nBuild = HIWORD(low);
    m_nQFE = LOWORD(low);
}

void CVersionChecker::LoadFromRegistry()
{
    GetVersionFromResource();
    CWinApp* const app = AfxGetApp();
    if (!app)
        return;
    m_bEnabled = app->GetProfileInt(kSection, kEnabledEntry, m_bEnabled) != 0;
    m_nIntervalDays = static_cast<int>(app->GetProfileInt(kSection, kIntervalEntry, m_nIntervalDays));
    // The value comes back unsigned, so a time beyond the range of a signed int, stored as a
    // negative number, still loads as positive.
    m_tLastCheck = app->GetProfileInt(kSection, kLastCheckEntry, static_cast<int>(m_tLastCheck));
}

void CVersionChecker::SaveToRegistry()
{
    // A static checker can outlive the application object.
    CWinApp* const app = AfxGetApp();
    if (!app)
        return;
    app->WriteProfileInt(kSection, kEnabledEntry, m_bEnabled ? 1 : 0);
    app->WriteProfileInt(kSection, kIntervalEntry, m_nIntervalDays);
    app->WriteProfileInt(kSection, kLastCheckEntry, static_cast<int>(m_tLastCheck));
}

// The version page and hosts rely on these three formulas, though they overlap for large build numbers.
CString CVersionChecker::GetVersionCheckLink() const
{
    CString link;
    if (!m_strCheckURL.IsEmpty())
        link.Format("%s?product=%s&version=%d&versionQFE=%d", m_strCheckURL, m_strProduct,
                    (m_nMajor * 100u + m_nMinor) * 1000 + m_nBuild, m_nQFE);
    return link;
}

int CVersionChecker::GetVersionNumber() const
{
    // 1.0.1 gives 65536 + 0 + 1 = 65537; the QFE number does not count here.
    return (m_nMajor << 16) + (m_nMinor << 8) + m_nBuild;
}

int CVersionChecker::GetVersionNumberV2() const
{
    return static_cast<int>(((m_nMajor * 100u + m_nMinor) * 100 + m_nBuild) * 100 + m_nQFE);
}

CString CVersionChecker::GetVersionString() const
{
    CString text;
    text.Format(m_nQFE >= 1     ? "%d.%d.%d.%d"
                : m_nBuild >= 1 ? "%d.%d.%d"
                                : "%d.%d",
                m_nMajor, m_nMinor, m_nBuild, m_nQFE);
    return text;
}

void CVersionChecker::CheckVersion()
{
    const __time64_t now = _time64(nullptr);
    // Only whole days count: with an interval of 7, 6 days and 23 hours is still too early.
    if (!m_bEnabled || (now - m_tLastCheck) / kSecondsPerDay < m_nIntervalDays)
        return;
    // Set before the dialog opens, so a call arriving through its message loop finds nothing due,
    // and a cancelled reminder counts too.
    m_tLastCheck = now;

    CVersionCheckDialog dialog(nullptr);
    dialog.m_strSite = m_strSite;
    dialog.m_strLink = GetVersionCheckLink();
    dialog.m_bCheckEvery = m_bEnabled;
    dialog.m_nDays = m_nIntervalDays;
    dialog.DoModal();
    // Once the user unticks the box, later calls return early until something else sets m_bEnabled
    // again.
    m_bEnabled = dialog.m_bCheckEvery;
    m_nIntervalDays = dialog.m_nDays;
    SaveToRegistry();
}
