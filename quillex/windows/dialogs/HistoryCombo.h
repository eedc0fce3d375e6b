#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// A combo box that keeps its items, most recent first, in the host's profile: each under the key prefix and a
// four-digit index ("Folder0000", "Folder0001" ...) of one section, with the text last confirmed under a key of its
// own. Hosts attach it to a combo of their dialog and call LoadHistory when the dialog opens, SaveHistory when it is
// confirmed.
class QUILLEX_API CHistoryCombo : public CComboBox
{
public:
    // Without sorted the combo's CBS_SORT is removed when it is created through the object.
    explicit CHistoryCombo(BOOL sorted = FALSE);

    // Nothing without a section or a prefix. The current value is read from lastKey, else from the prefix, else
    // from "Last". Gives that value with saveRestoreCurrent, else the last item read.
    CString LoadHistory(const char* section, const char* keyPrefix, BOOL saveRestoreCurrent = TRUE,
                        const char* lastKey = nullptr);
    void SaveHistory(BOOL addCurrent = TRUE);
    void SetMaxHistoryItems(int count);
    // Puts the text at the top, removing an equal item below it. -1 for an empty text.
    int AddString(const char* text);

    // Items that name no existing path are skipped when loading.
    void SetCheckAccess(BOOL check) { m_bCheckAccess = check; }
    // How many items the open list shows.
    void SetDropSize(int items) { m_nDropSize = items; }

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& creation) override;
    void OnDropDown();

    CString m_strSection;
    CString m_strKeyPrefix;
    CString m_strLastKey;
    BOOL m_bSaveRestoreLastCurrent = TRUE;
    int m_nMaxHistoryItems = 100;
    BOOL m_bSorted;
    BOOL m_bCheckAccess = FALSE;
    int m_nDropSize = 10;

    DECLARE_MESSAGE_MAP()

private:
    CString EntryName(int index) const;
    CString CurrentValueKey() const;
    void DeleteItemsBeyondMaximum();
};
