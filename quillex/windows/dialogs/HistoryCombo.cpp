#include "HistoryCombo.h"

#include <quillex/foundation/Paths.h>

namespace
{

// Stale entries past the saved ones are looked for up to this index.
constexpr int kLastEntryIndex = 999;

} // namespace

BEGIN_MESSAGE_MAP(CHistoryCombo, CComboBox)
    ON_CONTROL_REFLECT(CBN_DROPDOWN, &CHistoryCombo::OnDropDown)
END_MESSAGE_MAP()

CHistoryCombo::CHistoryCombo(BOOL sorted) : m_bSorted(sorted) {}

BOOL CHistoryCombo::PreCreateWindow(CREATESTRUCTA& creation)
{
    if (!m_bSorted)
        creation.style &= ~CBS_SORT;
    return CComboBox::PreCreateWindow(creation);
}

CString CHistoryCombo::EntryName(int index) const
{
    CString name;
    name.Format("%s%04d", static_cast<const char*>(m_strKeyPrefix), index);
    return name;
}

CString CHistoryCombo::CurrentValueKey() const
{
    if (!m_strLastKey.IsEmpty())
        return m_strLastKey;
    return m_strKeyPrefix.IsEmpty() ? CString("Last") : m_strKeyPrefix;
}

CString CHistoryCombo::LoadHistory(const char* section, const char* keyPrefix, BOOL saveRestoreCurrent,
                                   const char* lastKey)
{
    if (!section || !*section || !keyPrefix)
        return {};
    m_strSection = section;
    m_strKeyPrefix = keyPrefix;
    m_strLastKey = lastKey ? lastKey : "";
    m_bSaveRestoreLastCurrent = saveRestoreCurrent;

    CWinApp* const app = AfxGetApp();
    CString value;
    for (int index = 0; index < m_nMaxHistoryItems; ++index)
    {
        value = app->GetProfileString(m_strSection, EntryName(index));
        if (value.IsEmpty())
            break;
        if (!m_bCheckAccess || PathExists(value))
            CComboBox::AddString(value);
    }
    if (!saveRestoreCurrent)
        return value;

    value = app->GetProfileString(m_strSection, CurrentValueKey());
    if (!value.IsEmpty())
    {
        const int found = FindStringExact(-1, value);
        if (found >= 0)
            SetCurSel(found);
        else if ((GetStyle() & 3) == CBS_DROPDOWN)
            SetWindowText(value);
    }
    return value;
}

void CHistoryCombo::SaveHistory(BOOL addCurrent)
{
    if (m_strSection.IsEmpty())
        return;
    CWinApp* const app = AfxGetApp();
    if (addCurrent)
    {
        CString current;
        GetWindowText(current);
        current.Trim();
        if (!current.IsEmpty())
            AddString(current);
    }

    const int saved = std::min(GetCount(), m_nMaxHistoryItems + 1);
    for (int index = 0; index < saved; ++index)
    {
        CString item;
        GetLBText(index, item);
        app->WriteProfileString(m_strSection, EntryName(index), item);
    }
    for (int index = saved; index <= kLastEntryIndex; ++index)
    {
        if (app->GetProfileString(m_strSection, EntryName(index)).IsEmpty())
            break;
        app->WriteProfileString(m_strSection, EntryName(index), nullptr);
    }

    if (m_bSaveRestoreLastCurrent)
    {
        CString current;
        GetWindowText(current);
        app->WriteProfileString(m_strSection, CurrentValueKey(), current);
    }
}

int CHistoryCombo::AddString(const char* text)
{
    if (m_strSection.IsEmpty() && m_strKeyPrefix.IsEmpty())
        return CComboBox::AddString(text);
    CString item = text;
    item.Trim();
    if (item.IsEmpty())
        return -1;
    InsertString(0, item);
    if (const int twin = FindStringExact(0, item); twin > 0)
        DeleteString(twin);
    DeleteItemsBeyondMaximum();
    SetCurSel(0);
    return 0;
}

void CHistoryCombo::SetMaxHistoryItems(int count)
{
    m_nMaxHistoryItems = count;
    DeleteItemsBeyondMaximum();
}

void CHistoryCombo::DeleteItemsBeyondMaximum()
{
    while (GetCount() > m_nMaxHistoryItems && GetCount() > 0)
        DeleteString(GetCount() - 1);
}

void CHistoryCombo::OnDropDown()
{
    CRect closed;
    GetWindowRect(&closed);
    GetParent()->ScreenToClient(&closed);
    const int height = m_nDropSize * GetItemHeight(0) + closed.Height() + 2 * ::GetSystemMetrics(SM_CXBORDER);
    SetWindowPos(nullptr, 0, 0, closed.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
