/*
 * Lists the matches for a disc and, for local ones, stores the user's pick in the registry for a
 * later lookup. Control runs from filling the list, through enabling OK once a row is selected, to
 * OnOK, which writes the pick after the data exchange. Writing and looking up rely on the same
 * hash of track offsets, so both must compute it alike.
 */
#include "SelectCDDialog.h"

#include <quillex/foundation/Registry.h>
#include <quillex/resources/resource.h>

#include <algorithm>
#include <bit>

namespace
{

// Each value is named by the hash of a disc's tracks, and holds the hash of the chosen match's.
constexpr char kChoicesKey[] = "Software\\Tallowin\\StoredLocalFreeDBDiscs";

CString HashText(const CFreeDBSelectCDDialog::Tracks& tracks)
{
    CString text;
    text.Format("%lld", CFreeDBSelectCDDialog::GetTracksHash(tracks));
    return text;
}

} // namespace

IMPLEMENT_DYNAMIC(CFreeDBSelectCDDialog, CDialog)

BEGIN_MESSAGE_MAP(CFreeDBSelectCDDialog, CDialog)
    ON_LBN_DBLCLK(IDC_CD_LIST, &CFreeDBSelectCDDialog::OnCDListDblClick)
    ON_LBN_SELCHANGE(IDC_CD_LIST, &CFreeDBSelectCDDialog::OnCDChanged)
END_MESSAGE_MAP()

CFreeDBSelectCDDialog::CFreeDBSelectCDDialog(CWnd* parent, bool localDatabase)
    : CDialog(localDatabase ? IDD_SELECT_LOCAL_CD : IDD_SELECT_CD, parent), m_bLocalDatabase(localDatabase)
{}

CFreeDBSelectCDDialog::~CFreeDBSelectCDDialog() = default;

void CFreeDBSelectCDDialog::DoDataExchange(CDataExchange* exchange)
{
    DDX_Control(exchange, IDC_CD_LIST, m_listCDs);
    DDX_LBIndex(exchange, IDC_CD_LIST, m_nSelected);
    DDX_Check(exchange, IDC_CD_REMEMBER, m_bRemember);
}

BOOL CFreeDBSelectCDDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list is still empty, so OK starts disabled until the user picks a row.
    OnCDChanged();
    for (const CString& entry : m_vecEntries)
        m_listCDs.AddString(entry);
    return TRUE;
}

void CFreeDBSelectCDDialog::OnCDChanged()
{
    GetDlgItem(IDOK)->EnableWindow(m_listCDs.GetCurSel() != LB_ERR);
}

void CFreeDBSelectCDDialog::OnCDListDblClick()
{
    OnOK();
}

void CFreeDBSelectCDDialog::OnOK()
{
    // A double-click comes here directly, without passing the OK button and its disabled state.
    if (m_listCDs.GetCurSel() == LB_ERR)
        return;
    // This runs the data exchange, so m_nSelected and m_bRemember are current only afterwards.
    CDialog::OnOK();
    if (m_bLocalDatabase && m_bRemember && m_nSelected < m_vecCandidateTracks.GetSize())
        WriteFreeDBDiscPreference(m_dwDiscID, m_vecCandidateTracks[m_nSelected], m_vecDiscTracks);
}

// Stored choices depend on this.
LONGLONG CFreeDBSelectCDDialog::GetTracksHash(const Tracks& offsets)
{
    ULONGLONG hash = 0;
    // The rotation makes the order count: offsets 150 and 20000 give 150, then 2400 ^ 20000 =
    // 18240.
    for (const LONGLONG offset : offsets)
        hash = std::rotl(hash, 4) ^ offset;
    return hash & MAXLONGLONG;
}

bool CFreeDBSelectCDDialog::WriteFreeDBDiscPreference(int, const Tracks& chosenTracks, const Tracks& discTracks)
{
    CRegistryValue value;
    value.SetString(HashText(chosenTracks), FALSE);
    return CRegistry(HKEY_CURRENT_USER).Write(kChoicesKey, HashText(discTracks), value);
}

int CFreeDBSelectCDDialog::FindCDInRegistry(const Tracks& discTracks)
{
    CRegistryValue value;
    CString text;
    if (!CRegistry(HKEY_CURRENT_USER).Read(kChoicesKey, HashText(discTracks), value))
        return -1;
    value.GetString(text);
    // The first candidate with the stored hash wins; a remembered match that is no longer offered
    // gives -1.
    const auto found = std::ranges::find(m_vecCandidateTracks, _atoi64(text), GetTracksHash);
    return found == m_vecCandidateTracks.end() ? -1 : found - m_vecCandidateTracks.begin();
}
