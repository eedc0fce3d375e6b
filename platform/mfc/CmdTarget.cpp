#include <afxwin.h>

namespace
{

void ChangeMenuItem(const CCmdUI& ui, UINT type, bool checked)
{
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STATE;
    if (ui.m_pSubMenu || !ui.m_pMenu->GetMenuItemInfo(ui.m_nIndex, &item, TRUE))
        return;
    item.fType |= type;
    item.fState = checked ? item.fState | MFS_CHECKED : item.fState & ~MFS_CHECKED;
    ui.m_pMenu->SetMenuItemInfo(ui.m_nIndex, &item, TRUE);
}

} // namespace

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP map{};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, WORD code, UINT id) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map->pfnGetBaseMap; map = map->pfnGetBaseMap())
    {
        for (const AFX_MSGMAP_ENTRY& entry : map->entries)
        {
            if ((entry.pMessage ? *entry.pMessage : entry.nMessage) == message && entry.nCode == code &&
                id >= entry.nID && id <= entry.nLastID)
                return &entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    const UINT message = code == CN_UPDATE_COMMAND_UI || HIWORD(code) == 0 ? WM_COMMAND : HIWORD(code);
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, LOWORD(code), id);
    if (!entry)
        return FALSE;
    if (handlerInfo)
    {
        handlerInfo->pTarget = this;
        return TRUE;
    }
    AFX_CALL call{.message = message, .id = id, .extra = extra};
    return entry->invoke(*this, call);
}

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CCmdUI::~CCmdUI() = default;

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu && m_pSubMenu)
        return;
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    else if (m_pOther)
        m_pOther->EnableWindow(on);
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu)
        ChangeMenuItem(*this, 0, check);
    else if (m_pOther && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
        m_pOther->SendMessage(BM_SETCHECK, check);
}

void CCmdUI::SetRadio(BOOL on)
{
    if (m_pMenu)
        ChangeMenuItem(*this, MFT_RADIOCHECK, on);
    else
        SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

void CCmdUI::SetText(const char* text)
{
    if (m_pMenu && !m_pSubMenu)
    {
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STRING;
        item.dwTypeData = const_cast<char*>(text);
        m_pMenu->SetMenuItemInfo(m_nIndex, &item, TRUE);
    }
    else if (m_pOther)
        m_pOther->SetWindowText(text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;

    m_bEnableChanged = FALSE;
    const BOOL updated = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (disableIfNoHandler && !m_bEnableChanged)
    {
        AFX_CMDHANDLERINFO handler;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &handler));
    }
    return updated;
}
