// The running emulated task dialog: set-up, notifications, the expando with its animation, the bands and the
// messages of the published interface.
#include "XTaskDialog.h"

#include "Fill.h"

#include <algorithm>
#include <span>

namespace
{

constexpr UINT_PTR kCallbackTimer = 1, kAnimationTimer = 2;
constexpr UINT kCallbackInterval = 200, kAnimationInterval = 25;
constexpr UINT kMarqueeSpeed = 20;
constexpr ULONG_PTR kFirstPointer = 0x10000;
constexpr HRESULT kStayOpen = S_FALSE;
constexpr int kCommonIds[] = {IDOK, IDYES, IDNO, IDCANCEL, IDRETRY, IDCLOSE};

enum Element
{
    kContent = TDE_CONTENT,
    kExpandedInformation = TDE_EXPANDED_INFORMATION,
    kFooter = TDE_FOOTER,
    kMainInstruction = TDE_MAIN_INSTRUCTION,
};

void Show(HWND dialog, int id, bool visible)
{
    if (const HWND control = id >= 0 ? ::GetDlgItem(dialog, id) : nullptr)
        ::ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

void MoveBy(HWND dialog, int id, int dy)
{
    const HWND control = id >= 0 ? ::GetDlgItem(dialog, id) : nullptr;
    if (!control)
        return;
    RECT rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(control, nullptr, rect.left, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Grow(HWND dialog, int dy, UINT flags = 0)
{
    RECT rect;
    ::GetWindowRect(dialog, &rect);
    ::SetWindowPos(dialog, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top + dy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    if (bottom <= top)
        return;
    qx::FillSolid(dc, {left, top, right, bottom}, colour);
}

} // namespace

HRESULT CXTaskDialog::Notify(UINT code, WPARAM w, LPARAM l)
{
    const PFTASKDIALOGCALLBACK callback = m_pConfig->pfCallback;
    return callback ? callback(m_hWnd, code, w, l, m_pConfig->lpCallbackData) : S_OK;
}

bool CXTaskDialog::IsRadio(int id) const
{
    const auto radios = std::span(m_pConfig->pRadioButtons, m_pConfig->cRadioButtons);
    return std::ranges::any_of(radios, [id](const TASKDIALOG_BUTTON& radio) { return radio.nButtonID == id; });
}

// What lies below the body and moves when the body grows.
std::vector<int> CXTaskDialog::LowerControls() const
{
    std::vector<int> ids = {m_nExpandoButtonId, m_nVerificationId, m_nFooterIconId, m_nFooterTextId};
    ids.insert(ids.end(), std::begin(kCommonIds), std::end(kCommonIds));
    if (!Flag(TDF_USE_COMMAND_LINKS))
        for (const TASKDIALOG_BUTTON& button : std::span(m_pConfig->pButtons, m_pConfig->cButtons))
            ids.push_back(button.nButtonID);
    return ids;
}

LRESULT CXTaskDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    m_bShown = true;
    Notify(TDN_DIALOG_CONSTRUCTED);
    if (!Flag(TDF_POSITION_RELATIVE_TO_WINDOW))
        CentreOnMonitor();
    SetFonts();
    SetInitialStates();
    if (!CancelAllowed())
        ::EnableMenuItem(::GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (Flag(TDF_CAN_BE_MINIMIZED))
    {
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hMainIcon));
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hMainIcon));
    }
    AttachControls();
    if (Flag(TDF_CALLBACK_TIMER))
        m_nCallbackTimer = ::SetTimer(m_hWnd, kCallbackTimer, kCallbackInterval, nullptr);
    m_dwTimerBase = ::GetTickCount();
    if (m_bMainIconIsStock)
    {
        const auto id = reinterpret_cast<ULONG_PTR>(m_pConfig->pszMainIcon);
        if (id == ULONG_PTR(WORD(-2)))
            ::MessageBeep(MB_ICONHAND);
        else if (id == ULONG_PTR(WORD(-1)))
            ::MessageBeep(MB_ICONEXCLAMATION);
        else if (id == ULONG_PTR(WORD(-3)))
            ::MessageBeep(MB_ICONASTERISK);
    }
    bool focused = false;
    if (m_nDefaultButton != -1)
    {
        SendMessage(DM_SETDEFID, m_nDefaultButton);
        if (const HWND button = GetDlgItem(m_nDefaultButton))
        {
            ::SetFocus(button);
            focused = true;
        }
    }
    Notify(TDN_CREATED);
    return focused ? FALSE : TRUE;
}

void CXTaskDialog::CentreOnMonitor()
{
    MONITORINFO monitor{sizeof monitor};
    if (!::GetMonitorInfoA(::MonitorFromWindow(m_pConfig->hwndParent, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const CRect area(monitor.rcWork);
    CRect window;
    GetWindowRect(window);
    ::SetWindowPos(m_hWnd, nullptr, area.left + area.Width() / 2 - window.Width() / 2,
                   area.top + area.Height() / 2 - window.Height() / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CXTaskDialog::SetFonts()
{
    const auto setFont = [this](int id, HFONT font) {
        if (const HWND control = id >= 0 ? GetDlgItem(id) : nullptr)
            ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    };
    setFont(m_nMainInstructionId, m_hMainInstructionFont);
    for (const int id : kCommonIds)
        setFont(id, m_hBodyFont);
    for (const int id : {m_nContentId, m_nExpandedInformationId, m_nExpandoButtonId, m_nProgressBarId,
                         m_nVerificationId, m_nFooterTextId})
        setFont(id, m_hBodyFont);
    for (const TASKDIALOG_BUTTON& radio : std::span(m_pConfig->pRadioButtons, m_pConfig->cRadioButtons))
        setFont(radio.nButtonID, m_hBodyFont);
    const HFONT customFont = Flag(TDF_USE_COMMAND_LINKS) ? m_hMainInstructionFont : m_hBodyFont;
    for (const TASKDIALOG_BUTTON& button : std::span(m_pConfig->pButtons, m_pConfig->cButtons))
        setFont(button.nButtonID, customFont);
}

void CXTaskDialog::SetInitialStates()
{
    if (Flag(TDF_VERIFICATION_FLAG_CHECKED) && m_nVerificationId >= 0)
        ::CheckDlgButton(m_hWnd, m_nVerificationId, BST_CHECKED);
    if (Flag(TDF_SHOW_MARQUEE_PROGRESS_BAR) && m_nProgressBarId >= 0)
        ::SendDlgItemMessageA(m_hWnd, m_nProgressBarId, PBM_SETMARQUEE, TRUE, kMarqueeSpeed);
    if (m_pConfig->cRadioButtons && !Flag(TDF_NO_DEFAULT_RADIO_BUTTON))
    {
        const int id =
            m_pConfig->nDefaultRadioButton ? m_pConfig->nDefaultRadioButton : m_pConfig->pRadioButtons[0].nButtonID;
        if (IsRadio(id))
            ::CheckDlgButton(m_hWnd, id, BST_CHECKED);
    }
}

void CXTaskDialog::AttachControls()
{
    const auto attach = [this](auto& control, int id) {
        if (id >= 0)
            control.SubclassWindow(GetDlgItem(id));
    };
    m_mainIconControl.Init(&m_hMainIcon, TRUE, m_crMainBackground);
    attach(m_mainIconControl, m_nMainIconId);
    m_footerIconControl.Init(&m_hFooterIcon, FALSE, m_crFooterBackground);
    attach(m_footerIconControl, m_nFooterIconId);
    m_mainInstructionControl.Init(m_crMainInstruction, m_crMainBackground, &m_hMainBrush);
    attach(m_mainInstructionControl, m_nMainInstructionId);
    m_contentControl.Init(m_crText, m_crMainBackground, &m_hMainBrush);
    attach(m_contentControl, m_nContentId);
    if (Flag(TDF_EXPAND_FOOTER_AREA))
        m_expandedInformationControl.Init(m_crText, m_crFooterBackground, &m_hFooterBrush);
    else
        m_expandedInformationControl.Init(m_crText, m_crMainBackground, &m_hMainBrush);
    attach(m_expandedInformationControl, m_nExpandedInformationId);
    m_footerControl.Init(m_crText, m_crFooterBackground, &m_hFooterBrush);
    attach(m_footerControl, m_nFooterTextId);
    m_verificationControl.Init(m_crMainBackground, &m_hFooterBrush);
    attach(m_verificationControl, m_nVerificationId);

    m_radioControls.clear();
    m_commandLinkControls.clear();
    const bool linkIcons = !Flag(TDF_USE_COMMAND_LINKS_NO_ICON);
    try
    {
        for (const TASKDIALOG_BUTTON& radio : std::span(m_pConfig->pRadioButtons, m_pConfig->cRadioButtons))
        {
            auto& control = *m_radioControls.emplace_back(std::make_unique<CXTaskDialogButton>());
            control.Init(m_crMainBackground, &m_hMainBrush);
            attach(control, radio.nButtonID);
        }
        if (Flag(TDF_USE_COMMAND_LINKS))
            for (const TASKDIALOG_BUTTON& button : std::span(m_pConfig->pButtons, m_pConfig->cButtons))
            {
                auto& control = *m_commandLinkControls.emplace_back(std::make_unique<CXTaskDialogCommandLink>());
                if (!control.Init(m_hMainInstructionFont, m_hBodyFont, m_hShield16, linkIcons ? m_hArrow : nullptr,
                                  linkIcons ? m_hHotArrow : nullptr))
                    PostMessage(WM_CLOSE);
                attach(control, button.nButtonID);
                if (linkIcons)
                    control.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hArrow));
            }
    }
    catch (...)
    {
        PostMessage(WM_CLOSE);
    }
}

LRESULT CXTaskDialog::OnCommand(UINT, WPARAM w, LPARAM, BOOL&)
{
    const int id = LOWORD(w);
    if (IsRadio(id))
        Notify(TDN_RADIO_BUTTON_CLICKED, w);
    else if (id == m_nExpandoButtonId)
        ToggleExpando();
    else if (id == m_nVerificationId)
        Notify(TDN_VERIFICATION_CLICKED, ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? 1 : 0);
    else if (id != IDCANCEL || CancelAllowed())
    {
        if (Notify(TDN_BUTTON_CLICKED, id) != kStayOpen)
            EndWithButton(id);
    }
    return 0;
}

void CXTaskDialog::EndWithButton(int id)
{
    m_bVerificationChecked = m_nVerificationId >= 0 && ::IsDlgButtonChecked(m_hWnd, m_nVerificationId) == BST_CHECKED;
    m_nCheckedRadioId = -1;
    for (const TASKDIALOG_BUTTON& radio : std::span(m_pConfig->pRadioButtons, m_pConfig->cRadioButtons))
        if (::IsDlgButtonChecked(m_hWnd, radio.nButtonID) == BST_CHECKED)
        {
            m_nCheckedRadioId = radio.nButtonID;
            break;
        }
    EndDialog(id);
}

void CXTaskDialog::ToggleExpando()
{
    // A toggle in the middle of an animation would start from a half-changed height.
    FinishAnimation();
    m_bExpanded = !m_bExpanded;
    ::SetDlgItemTextA(m_hWnd, m_nExpandoButtonId, m_bExpanded ? m_strExpandedCaption : m_strCollapsedCaption);
    const bool footer = Flag(TDF_EXPAND_FOOTER_AREA);
    if (m_bAnimationEnabled)
    {
        Show(m_hWnd, m_nExpandedInformationId, false);
        if (!footer)
            for (const int id : LowerControls())
                Show(m_hWnd, id, false);
    }

    if (footer)
    {
        CRect window, client;
        GetWindowRect(window);
        GetClientRect(client);
        CRect clientOnScreen = client;
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&clientOnScreen), 2);
        m_nAnimationTotal = m_nExpandedHeight + 20 - (window.bottom - clientOnScreen.bottom);
        const int bandTop = m_bExpanded ? client.bottom : -1;
        if (m_bAnimationEnabled)
        {
            m_target[0] = m_separator[0];
            m_target[1] = m_separator[1];
            m_separator[2] = -1;
            m_target[2] = bandTop;
            m_nAnimationDone = 0;
        }
        else
        {
            Grow(m_hWnd, m_bExpanded ? m_nAnimationTotal : -m_nAnimationTotal);
            Show(m_hWnd, m_nExpandedInformationId, m_bExpanded);
            m_separator[2] = bandTop;
            Invalidate();
        }
    }
    else
    {
        m_nAnimationTotal = m_nExpandedHeight + 10;
        const int delta = m_bExpanded ? m_nAnimationTotal : -m_nAnimationTotal;
        if (Flag(TDF_USE_COMMAND_LINKS))
            for (const TASKDIALOG_BUTTON& button : std::span(m_pConfig->pButtons, m_pConfig->cButtons))
                MoveBy(m_hWnd, button.nButtonID, delta);
        for (const TASKDIALOG_BUTTON& radio : std::span(m_pConfig->pRadioButtons, m_pConfig->cRadioButtons))
            MoveBy(m_hWnd, radio.nButtonID, delta);
        MoveBy(m_hWnd, m_nProgressBarId, delta);
        const auto moved = [delta](int separator) { return separator < 0 ? -1 : separator + delta; };
        if (m_bAnimationEnabled)
        {
            m_target[0] = moved(m_separator[0]);
            m_target[1] = moved(m_separator[1]);
            m_target[2] = m_separator[2];
            std::fill(std::begin(m_separator), std::end(m_separator), -1);
            m_nAnimationDone = 0;
        }
        else
        {
            for (const int id : LowerControls())
                MoveBy(m_hWnd, id, delta);
            Show(m_hWnd, m_nExpandedInformationId, m_bExpanded);
            m_separator[0] = moved(m_separator[0]);
            m_separator[1] = moved(m_separator[1]);
            Grow(m_hWnd, delta, SWP_NOCOPYBITS);
            Invalidate();
        }
    }

    if (m_bAnimationEnabled)
    {
        Invalidate();
        m_nAnimationTimer = ::SetTimer(m_hWnd, kAnimationTimer, kAnimationInterval, nullptr);
    }
    Notify(TDN_EXPANDO_BUTTON_CLICKED, m_bExpanded);
}

void CXTaskDialog::AnimationStep()
{
    const int step = std::max(1, m_nAnimationTotal / 10);
    m_nAnimationDone += step;
    Grow(m_hWnd, m_bExpanded ? step : -step);
    if (m_nAnimationDone < m_nAnimationTotal)
        return;

    ::KillTimer(m_hWnd, kAnimationTimer);
    m_nAnimationTimer = 0;
    const bool footer = Flag(TDF_EXPAND_FOOTER_AREA);
    if (!footer)
        for (const int id : LowerControls())
            MoveBy(m_hWnd, id, m_bExpanded ? m_nAnimationTotal : -m_nAnimationTotal);
    std::copy(std::begin(m_target), std::end(m_target), std::begin(m_separator));
    if (m_bExpanded)
        Show(m_hWnd, m_nExpandedInformationId, true);
    if (!footer)
    {
        for (const int id : LowerControls())
            Show(m_hWnd, id, true);
        Show(m_hWnd, m_nProgressBarId, true);
        for (const TASKDIALOG_BUTTON& button : std::span(m_pConfig->pButtons, m_pConfig->cButtons))
            Show(m_hWnd, button.nButtonID, true);
        for (const TASKDIALOG_BUTTON& radio : std::span(m_pConfig->pRadioButtons, m_pConfig->cRadioButtons))
            Show(m_hWnd, radio.nButtonID, true);
    }
    if (const HWND expando = GetDlgItem(m_nExpandoButtonId))
        ::SetFocus(expando);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CXTaskDialog::FinishAnimation()
{
    while (m_nAnimationTimer)
        AnimationStep();
}

LRESULT CXTaskDialog::OnTimer(UINT, WPARAM w, LPARAM, BOOL& handled)
{
    if (w == kAnimationTimer && m_nAnimationTimer)
        AnimationStep();
    else if (w == kCallbackTimer && m_pConfig->pfCallback)
    {
        const DWORD now = ::GetTickCount();
        if (Notify(TDN_TIMER, now - m_dwTimerBase) == kStayOpen)
            m_dwTimerBase = now;
    }
    else
        handled = FALSE;
    return 0;
}

LRESULT CXTaskDialog::OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&)
{
    const HDC dc = reinterpret_cast<HDC>(w);
    CRect client;
    GetClientRect(client);
    const int left = client.left, right = client.right, bottom = client.bottom;
    if (m_separator[0] < 0)
    {
        Fill(dc, left, 0, right, bottom, m_crMainBackground);
        return 1;
    }
    std::vector<int> separators;
    for (const int separator : m_separator)
        if (separator >= 0)
            separators.push_back(separator);
    const auto footerEnd = [&](size_t index) {
        return index + 1 < separators.size() ? separators[index + 1] - 1 : bottom;
    };
    Fill(dc, left, 0, right, separators[0], m_crMainBackground);
    Fill(dc, left, separators[0], right, separators[0] + 1, m_crSeparator);
    Fill(dc, left, separators[0] + 1, right, footerEnd(0), m_crFooterBackground);
    for (size_t index = 1; index < separators.size(); ++index)
    {
        const int at = separators[index];
        Fill(dc, left, at - 1, right, at, m_crSeparator);
        Fill(dc, left, at, right, at + 1, m_crMainBackground);
        Fill(dc, left, at + 1, right, footerEnd(index), m_crFooterBackground);
    }
    return 1;
}

LRESULT CXTaskDialog::OnHelp(UINT, WPARAM, LPARAM, BOOL&)
{
    Notify(TDN_HELP);
    return 0;
}

LRESULT CXTaskDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    for (UINT_PTR* timer : {&m_nCallbackTimer, &m_nAnimationTimer})
        if (*timer)
            ::KillTimer(m_hWnd, std::exchange(*timer, 0));
    Notify(TDN_DESTROYED);
    handled = FALSE;
    return 0;
}

LRESULT CXTaskDialog::OnLinkClick(int, NMHDR* header, BOOL& handled)
{
    const int id = int(header->idFrom);
    if (id < 0 || (id != m_nContentId && id != m_nExpandedInformationId && id != m_nFooterTextId))
    {
        handled = FALSE;
        return 0;
    }
    const auto* const link = reinterpret_cast<const NMLINK*>(header);
    Notify(TDN_HYPERLINK_CLICKED, 0, reinterpret_cast<LPARAM>(link->item.szUrl));
    return 0;
}

void CXTaskDialog::SetElementText(WPARAM element, LPARAM value)
{
    int id = -1;
    switch (element)
    {
    case kContent:
        id = m_nContentId;
        break;
    case kExpandedInformation:
        id = m_nExpandedInformationId;
        break;
    case kFooter:
        id = m_nFooterTextId;
        break;
    case kMainInstruction:
        id = m_nMainInstructionId;
        break;
    default:
        return;
    }
    const HWND control = id >= 0 ? GetDlgItem(id) : nullptr;
    CString text;
    // The published message allows a string id as well as a text.
    if (control && SUCCEEDED(LoadConfigString(m_pConfig->hInstance, text, reinterpret_cast<const void*>(value))))
        ::SetWindowTextA(control, text);
}

void CXTaskDialog::UpdateIcon(WPARAM element, LPARAM value)
{
    const bool main = element == TDIE_ICON_MAIN;
    if (!main && element != TDIE_ICON_FOOTER)
        return;
    const bool handle = Flag(main ? TDF_USE_HICON_MAIN : TDF_USE_HICON_FOOTER);
    const auto id = ULONG_PTR(value);
    const int size = main ? ::GetSystemMetrics(SM_CXICON) : 16;
    HICON icon = nullptr;
    HICON stock = handle ? nullptr : StockIcon(id, main);
    if (!value)
        icon = nullptr;
    else if (handle)
        icon = ::CopyIcon(reinterpret_cast<HICON>(value));
    else if (stock)
        icon = ::CopyIcon(stock);
    else if (m_pConfig->hInstance && id < kFirstPointer)
        icon = static_cast<HICON>(::LoadImageA(m_pConfig->hInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));

    HICON& current = main ? m_hMainIcon : m_hFooterIcon;
    const HICON old = std::exchange(current, icon);
    if (main)
        m_bMainIconIsStock = stock != nullptr;
    if (main && Flag(TDF_CAN_BE_MINIMIZED))
    {
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(stock && icon ? StockIcon(id, true) : icon));
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
    if (old)
        ::DestroyIcon(old);
    if (const HWND control = GetDlgItem(main ? m_nMainIconId : m_nFooterIconId))
        ::InvalidateRect(control, nullptr, TRUE);
    if (!icon)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CXTaskDialog::OnTaskDialogMessage(UINT message, WPARAM w, LPARAM l, BOOL& handled)
{
    const HWND progress = m_nProgressBarId >= 0 ? GetDlgItem(m_nProgressBarId) : nullptr;
    const auto control = [this](WPARAM id) { return GetDlgItem(int(id)); };
    switch (message)
    {
    case TDM_CLICK_BUTTON:
        if (const HWND button = control(w))
            ::SetFocus(button);
        return PostMessage(WM_COMMAND, w, l);
    case TDM_SET_MARQUEE_PROGRESS_BAR:
        if (progress)
        {
            const DWORD style = ::GetWindowLongA(progress, GWL_STYLE);
            if (w)
            {
                if (!(style & PBS_MARQUEE))
                    ::SetWindowLongA(progress, GWL_STYLE, style | PBS_MARQUEE);
                ::SendMessageA(progress, PBM_SETMARQUEE, TRUE, l);
            }
            else if (style & PBS_MARQUEE)
                ::SetWindowLongA(progress, GWL_STYLE, style & ~PBS_MARQUEE);
        }
        return w;
    case TDM_SET_PROGRESS_BAR_STATE:
        ::SendMessageA(progress, PBM_SETSTATE, w, 0);
        return 1;
    case TDM_SET_PROGRESS_BAR_RANGE:
        return ::SendMessageA(progress, PBM_SETRANGE, 0, l);
    case TDM_SET_PROGRESS_BAR_POS:
        return ::SendMessageA(progress, PBM_SETPOS, w, 0);
    case TDM_SET_ELEMENT_TEXT:
    case TDM_UPDATE_ELEMENT_TEXT:
        SetElementText(w, l);
        return 0;
    case TDM_CLICK_RADIO_BUTTON:
        if (IsRadio(int(w)))
            for (const TASKDIALOG_BUTTON& radio : std::span(m_pConfig->pRadioButtons, m_pConfig->cRadioButtons))
            {
                const bool chosen = radio.nButtonID == int(w);
                ::CheckDlgButton(m_hWnd, radio.nButtonID, chosen ? BST_CHECKED : BST_UNCHECKED);
                if (chosen)
                    ::SetFocus(control(w));
            }
        return 0;
    case TDM_ENABLE_BUTTON:
    case TDM_ENABLE_RADIO_BUTTON:
        if (const HWND button = control(w))
            ::EnableWindow(button, l != 0);
        return 0;
    case TDM_CLICK_VERIFICATION:
        if (const HWND box = m_nVerificationId >= 0 ? control(m_nVerificationId) : nullptr)
        {
            ::CheckDlgButton(m_hWnd, m_nVerificationId, w ? BST_CHECKED : BST_UNCHECKED);
            if (l)
                ::SetFocus(box);
        }
        return 0;
    case TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE:
        if (const HWND button = control(w))
        {
            const auto link = std::ranges::find_if(m_commandLinkControls,
                                                   [button](const auto& item) { return item->m_hWnd == button; });
            const bool isLink = link != m_commandLinkControls.end();
            // Only a command link has an arrow to go back to.
            HICON image = l ? m_hShield16 : isLink && !Flag(TDF_USE_COMMAND_LINKS_NO_ICON) ? m_hArrow : nullptr;
            ::SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(image));
            if (isLink)
                (*link)->SetShieldIcon(l != 0);
            ::InvalidateRect(button, nullptr, TRUE);
        }
        return 0;
    case TDM_UPDATE_ICON:
        UpdateIcon(w, l);
        return 0;
    default:
        handled = FALSE;
        return 0;
    }
}
