// A skinned dialog's life, its item table and its back buffer.
#include "SkinDialog.h"

#include "WindowWatch.h"

#include <quillex/foundation/Shell.h>
#include <quillex/imaging/DCHelpers.h>

#include <algorithm>

namespace
{

using Item = CSkinDialogItem;

// In milliseconds.
constexpr UINT kTimerInterval = 100;
constexpr DWORD kIdleRefreshInterval = 1000;

} // namespace

IMPLEMENT_DYNAMIC(CSkinDialog, CDialog)

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
    ON_WM_NCCALCSIZE()
    ON_WM_PAINT()
    ON_WM_NCPAINT()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, &CSkinDialog::OnMouseLeave)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_NCHITTEST()
    ON_WM_SIZE()
    ON_MESSAGE(WM_ENTERSIZEMOVE, &CSkinDialog::OnEnterSizeMove)
    ON_MESSAGE(WM_EXITSIZEMOVE, &CSkinDialog::OnExitSizeMove)
    ON_WM_ERASEBKGND()
    ON_WM_GETMINMAXINFO()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(int templateId, CWnd* parent) : CDialog(UINT(templateId), parent) {}

CSkinDialog::~CSkinDialog()
{
    delete m_pToolTip;
    // While the hand is shown, the window class still needs it.
    if (m_hLinkCursor && !m_bLinkCursorShown)
        ::DestroyCursor(m_hLinkCursor);
}

void CSkinDialog::ButtonClicked(int) {}

void CSkinDialog::SliderPositionChanged(int, double) {}

void CSkinDialog::DoDataExchange(CDataExchange*) {}

BOOL CSkinDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (m_bStandardLook)
        return result;
    Init();
    CreateBackground(true);
    UpdateTooltips();
    UpdateTransparency();
    m_dwLastPaint = m_dwLastBackground = ::GetTickCount();
    m_nTimerId = SetTimerFreeId(this, kTimerInterval);
    m_bInitialized = true;
    return TRUE;
}

void CSkinDialog::OnDestroy()
{
    if (m_bStandardLook)
        CWnd::OnDestroy();
    else // The class cursor would outlast the window.
        EndHint();
}

BOOL CSkinDialog::PreTranslateMessage(MSG* message)
{
    if (::IsWindow(m_pToolTip->GetSafeHwnd()))
        m_pToolTip->RelayEvent(message);
    return CDialog::PreTranslateMessage(message);
}

void CSkinDialog::Init()
{
    for (auto& [id, item] : m_items)
        item.m_pDialog = this;

    // The control's window ends with the dialog's, and the dialog may be run again.
    if (!m_hWnd || m_pToolTip->GetSafeHwnd())
        return;
    if (!m_pToolTip)
        m_pToolTip = new CToolTipCtrl;
    m_pToolTip->Create(this, TTS_ALWAYSTIP);
    UpdateTooltips();
    m_pToolTip->Activate(TRUE);
}

void CSkinDialog::UpdateTooltips()
{
    if (!m_pToolTip->GetSafeHwnd())
        return;
    for (const auto& [id, item] : m_items)
    {
        if (item.m_strTooltip.IsEmpty())
            continue;
        m_pToolTip->DelTool(this, id);
        m_pToolTip->AddTool(this, item.m_strTooltip, item.m_rect, id);
    }
}

CSkinDialogItem* CSkinDialog::FindItem(int id)
{
    const auto found = m_items.find(id);
    return found != m_items.end() ? &found->second : nullptr;
}

CSize CSkinDialog::PictureSize(int id) const
{
    return HasItem(id) ? m_items.at(id).m_dibStates[Item::kNormal].GetRect().Size() : CSize();
}

int CSkinDialog::GetItemFromPoint(CPoint point, bool forInput) const
{
    for (const auto& [id, item] : m_items)
    {
        const bool passedOver = item.m_nType == Item::kNoType || item.m_nType == Item::kBackground ||
                                (forInput && (item.m_bNoInput || item.m_nState == Item::kDisabled));
        if (!passedOver && item.m_rect.PtInRect(point))
            return id;
    }
    return kNoItem;
}

int CSkinDialog::GetItemState(int id)
{
    return m_items[id].m_nCheck;
}

void CSkinDialog::SetItemState(int id, int state)
{
    Item* const item = FindItem(id);
    if (!item || item->m_nState == state)
        return;
    item->m_nCheck = state;
    ShowState(*item, state);
}

void CSkinDialog::ShowState(CSkinDialogItem& item, int state)
{
    if (std::exchange(item.m_nState, state) != state)
        RefreshRect(item.m_rect);
}

void CSkinDialog::DisableItem(int id, int disable)
{
    SetItemState(id, disable ? Item::kDisabled : Item::kNormal);
}

bool CSkinDialog::IsButtonChecked(int id) const
{
    return HasItem(id) && m_items.at(id).m_nCheck == Item::kSelected;
}

int CSkinDialog::SkinGetCheckedRadioButton(int id) const
{
    if (HasItem(id))
        for (const int member : m_items.at(id).m_arrRadioGroup)
            if (IsButtonChecked(member))
                return member;
    return id;
}

void CSkinDialog::SkinSetCheckButton(int id, bool check)
{
    const Item* const item = FindItem(id);
    if (!item)
        return;
    for (const int member : item->m_arrRadioGroup.empty() ? std::vector{id} : item->m_arrRadioGroup)
        SetItemState(member, member == id && check ? Item::kSelected : Item::kNormal);
}

int CSkinDialog::AddButton(int id, const std::vector<CDib>& pictures, CRect rect)
{
    if (const auto known = std::ranges::find(m_arrButtons, id, &ButtonRecord::id); known != m_arrButtons.end())
        return known - m_arrButtons.begin();
    if (rect.right == 0 && rect.bottom == 0 && !pictures.empty())
        rect = pictures.front().GetRect() + rect.TopLeft();
    m_arrButtons.push_back({id, pictures, rect});

    Item& button = m_items[id];
    button.Clear();
    button.m_nType = Item::kButton;
    button.m_rcSkin = rect;
    button.m_pDialog = this;
    return -1;
}

void CSkinDialog::RemoveButton(int id)
{
    m_items.erase(id);
    if (const auto record = std::ranges::find(m_arrButtons, id, &ButtonRecord::id); record != m_arrButtons.end())
        m_arrButtons.erase(record);
}

void CSkinDialog::CreateBackground(bool recreate)
{
    if (m_items.empty() || !m_items.begin()->second.m_pDialog)
        Init();
    const CClientRect client(this);
    if (recreate || !m_dibBack.GetBits() || m_dibBack.GetRect() != client)
        m_dibBack.Create(24, client.Width(), client.Height());
    if (recreate || !m_dibFaces[Item::kNormal].GetBits())
        CreateResizedStates();
    UpdateBackground(client);
    m_dwLastPaint = m_dwLastBackground = ::GetTickCount();
}

void CSkinDialog::UpdateBackground(CRect rect)
{
    if (!m_dibBack.GetBits() || !m_dibFaces[Item::kNormal].GetBits())
        return;
    m_dibBack.StretchCopy(&m_dibFaces[Item::kNormal], rect, rect);
    for (auto& [id, item] : m_items)
    {
        if (item.m_nType == Item::kNoType || (item.m_rect & rect).IsRectEmpty())
            continue;
        if (item.m_nState >= 0 && item.m_nState < Item::kStateCount)
            m_dibBack.StretchCopy(&m_dibFaces[item.m_nState], item.m_rect, item.m_rect);
        if (item.m_nType == Item::kSlider)
            item.PaintSlider();
        else if (item.m_nType == Item::kLabel)
            item.PaintText();
    }
}

void CSkinDialog::RefreshRect(CRect rect)
{
    UpdateBackground(rect);
    InvalidateRect(rect, FALSE);
}

void CSkinDialog::PaintBackBuffer(CDC* dc)
{
    if (!m_dibBack.GetBits())
        CreateBackground(false);
    m_dibBack.Paint(dc, 0, 0);
}

void CSkinDialog::OnPaint()
{
    if (m_bStandardLook)
        return CDialog::OnPaint();
    CPaintDC dc(this);
    PaintBackBuffer(&dc);
    if (m_bSizing)
        PaintSizingRect(&dc);
    m_dwLastPaint = ::GetTickCount();
}

BOOL CSkinDialog::OnEraseBkgnd(CDC* dc)
{
    if (m_bStandardLook)
        return CDialog::OnEraseBkgnd(dc);
    PaintBackBuffer(dc);
    return TRUE;
}

void CSkinDialog::OnTimer(UINT_PTR id)
{
    if (m_bStandardLook)
        return CDialog::OnTimer(id);
    if (id != m_nTimerId)
        return;
    if (m_bSizing)
        return RebuildWhileSizing();

    // The pointer can leave the window without a message.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const qx::WindowWatch watch(this);
    if (m_bPeriodicRefresh && ::GetTickCount() - m_dwLastPaint > kIdleRefreshInterval)
    {
        Invalidate(FALSE);
        if (::GetActiveWindow() != m_hWnd)
            TrackPointer({0, 0});
    }
    if (watch.IsAlive())
        CheckActivatedItems(cursor);
}
