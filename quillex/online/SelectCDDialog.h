#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// Lets the user choose among several matches for a disc. The host fills m_vecEntries, and reads m_nSelected after
// IDOK. For matches from the local database it also fills the track lists, and the choice can then be remembered.
class QUILLEX_API CFreeDBSelectCDDialog : public CDialog
{
    DECLARE_DYNAMIC(CFreeDBSelectCDDialog)
public:
    using Tracks = CArray<int, int>;

    explicit CFreeDBSelectCDDialog(CWnd* parent = nullptr, bool localDatabase = false);
    ~CFreeDBSelectCDDialog() override;

    // The index in m_vecCandidateTracks of the choice that was remembered for the disc, or -1.
    int FindCDInRegistry(const Tracks& discTracks);
    static bool WriteFreeDBDiscPreference(int discId, const Tracks& chosenTracks, const Tracks& discTracks);
    static LONGLONG GetTracksHash(const Tracks& offsets);

    CListBox m_listCDs;
    int m_nSelected = 0;
    CStringArray m_vecEntries;
    DWORD m_dwDiscID = 0;
    // One list of track offsets for each entry.
    CArray<Tracks> m_vecCandidateTracks;
    Tracks m_vecDiscTracks;
    int m_bRemember = 1;
    bool m_bLocalDatabase;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCDListDblClick();
    void OnCDChanged();

    DECLARE_MESSAGE_MAP()
};
