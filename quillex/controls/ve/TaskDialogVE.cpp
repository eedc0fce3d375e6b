#include "TaskDialogVE.h"

#include <quillex/controls/ControlHelpers.h>
#include <quillex/imaging/DCHelpers.h>

#include <bit>
#include <cstring>

namespace
{

constexpr int kTemplateGrowth = 4096;
constexpr WORD kOrdinalMark = 0xFFFF;
constexpr WORD kButtonAtom = 0x80;
constexpr WORD kStaticAtom = 0x82;

constexpr WORD kContentId = 252;
constexpr WORD kMainInstructionId = 253;
constexpr WORD kIconId = 254;
constexpr WORD kLineId = 255;

// In dialog units.
constexpr int kWidth = 242;
constexpr int kHeight = 102;
constexpr int kMargin = 8;
constexpr int kIconSide = 20;
constexpr int kMainInstructionTop = 5, kMainInstructionBottom = 33;
constexpr int kContentTop = 43, kContentBottom = 63;
constexpr SIZE kButtonSize{50, 15};
constexpr int kButtonGap = 6;
constexpr int kButtonPitch = kButtonSize.cx + kButtonGap;
constexpr int kButtonTop = kHeight - kButtonSize.cy - kButtonGap;
constexpr int kLineTop = kButtonTop - kMargin;

constexpr WORD kFontPoints = 8;
constexpr double kMainInstructionScale = 1.6;
constexpr double kContentScale = 1.2;
constexpr COLORREF kMainInstructionColour = RGB(0, 50, 150);
constexpr int kLastHostIcon = 32000;

// In the order of their bits.
constexpr struct
{
    const char* caption;
    WORD id;
} kButtons[] = {{"&OK", IDOK},        {"&Yes", IDYES},     {"&No", IDNO},
                {"Cancel", IDCANCEL}, {"&Retry", IDRETRY}, {"&Close", IDCLOSE}};
constexpr DWORD kAllButtons = (1 << std::size(kButtons)) - 1;

int IconResourceId(const void* icon)
{
    const struct
    {
        WORD stock;
        const char* system;
    } stockIcons[] = {
        {WORD(-1), IDI_WARNING}, {WORD(-2), IDI_ERROR}, {WORD(-3), IDI_INFORMATION}, {WORD(-9), IDI_QUESTION}};
    for (const auto& [stock, system] : stockIcons)
        if (UINT_PTR(icon) == stock)
            return LOWORD(UINT_PTR(system));
    return IS_INTRESOURCE(icon) ? LOWORD(UINT_PTR(icon)) : 0;
}

CString ProgramName()
{
    char path[MAX_PATH + 1] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return CString(path + (std::string_view(path).find_last_of("\\:") + 1)).SpanExcluding(".");
}

} // namespace

BEGIN_MESSAGE_MAP(CTaskDialogVE, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_SYSCOLORCHANGE()
    ON_COMMAND_RANGE(IDOK, IDCLOSE, &CTaskDialogVE::OnButtonClick)
END_MESSAGE_MAP()

CTaskDialogVE::CTaskDialogVE()
{
    Init();
}

CTaskDialogVE::CTaskDialogVE(const char* templateName, CWnd* parent) : CDialog(templateName, parent)
{
    Init();
}

CTaskDialogVE::CTaskDialogVE(UINT templateId, CWnd* parent) : CTaskDialogVE(MAKEINTRESOURCEA(templateId), parent) {}

CTaskDialogVE::CTaskDialogVE(CWnd* parent, HINSTANCE instance, const char* title, const char* mainInstruction,
                             const char* content, DWORD buttons, const void* icon)
    : CTaskDialogVE()
{
    buttons = buttons & kAllButtons ? buttons & kAllButtons : 1;
    const int rowWidth = std::popcount(buttons) * kButtonPitch + kButtonGap;
    const int width = std::max(kWidth, rowWidth);
    m_nLineId = kLineId;
    m_nIcon = IconResourceId(icon);

    ResizeTemplate(kTemplateGrowth);
    AddHeader(title ? CString(title) : ProgramName(), width);
    AddButtons(buttons, std::max(width - rowWidth, kButtonGap));
    AddTextItem(kStaticAtom, SS_ETCHEDHORZ, CRect(0, kLineTop, width, kLineTop + 1), kLineId, nullptr);

    const int left = AddIcon(instance) ? kMargin + kIconSide + kMargin : kMargin;
    const int right = width - kMargin;
    constexpr DWORD kTextStyle = WS_VISIBLE | SS_CENTERIMAGE;
    AddTextItem(kStaticAtom, kTextStyle, CRect(left, kMainInstructionTop, right, kMainInstructionBottom),
                kMainInstructionId, mainInstruction);
    AddTextItem(kStaticAtom, kTextStyle, CRect(left, kContentTop, right, kContentBottom), kContentId, content);
    InitModalIndirect(m_pTemplate, parent);
}

CTaskDialogVE::~CTaskDialogVE() = default;

void CTaskDialogVE::Init()
{
    m_nLineId = -1;
    m_templateMemory.Reset();
    m_lpDialogTemplate = m_pTemplate = nullptr;
    m_nTemplateUsed = m_nTemplateCapacity = m_nIcon = 0;
    UpdateColours();
}

void CTaskDialogVE::ResizeTemplate(int capacity)
{
    qx::UniqueGlobal memory(::GlobalAlloc(GHND, capacity));
    auto* const block = static_cast<DLGTEMPLATE*>(memory ? ::GlobalLock(memory.Get()) : nullptr);
    if (block && m_pTemplate)
        std::memcpy(block, m_pTemplate, m_nTemplateUsed);
    if (m_lpDialogTemplate == m_pTemplate)
        m_lpDialogTemplate = block;
    m_templateMemory = std::move(memory);
    m_pTemplate = block;
    m_nTemplateCapacity = block ? capacity : 0;
}

void* CTaskDialogVE::AllocTemplateSpace(int bytes)
{
    if (m_pTemplate && m_nTemplateUsed + bytes >= m_nTemplateCapacity)
        ResizeTemplate(m_nTemplateUsed + bytes + kTemplateGrowth);
    if (!m_pTemplate || bytes < 0)
        return nullptr;
    return reinterpret_cast<BYTE*>(m_pTemplate) + std::exchange(m_nTemplateUsed, m_nTemplateUsed + bytes);
}

void CTaskDialogVE::AddTemplateWord(WORD word)
{
    if (void* space = AllocTemplateSpace(sizeof word))
        std::memcpy(space, &word, sizeof word);
}

void CTaskDialogVE::AddTemplateString(const char* text)
{
    const std::wstring wide = CString(text && *text ? text : " ").Wide();
    const int bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (void* space = AllocTemplateSpace(bytes))
        std::memcpy(space, wide.c_str(), bytes);
}

void CTaskDialogVE::AlignTemplate()
{
    if (m_nTemplateUsed % sizeof(DWORD) == sizeof(WORD))
        AddTemplateWord(0);
}

void CTaskDialogVE::AddTemplateItem(WORD classAtom, DWORD style, DWORD exStyle, short x, short y, short cx, short cy,
                                    WORD id)
{
    AlignTemplate();
    auto* const item = static_cast<DLGITEMTEMPLATE*>(AllocTemplateSpace(sizeof(DLGITEMTEMPLATE)));
    if (!item)
        return;
    *item = {style | WS_CHILD, exStyle, x, y, cx, cy, id};
    ++m_pTemplate->cdit;
    AddTemplateWord(kOrdinalMark);
    AddTemplateWord(classAtom);
}

void CTaskDialogVE::AddHeader(const char* title, int width)
{
    constexpr WORD kNoMenu = 0, kDefaultClass = 0;
    if (auto* const header = static_cast<DLGTEMPLATE*>(AllocTemplateSpace(sizeof(DLGTEMPLATE))))
        *header = {.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME,
                   .dwExtendedStyle = WS_EX_DLGMODALFRAME,
                   .cx = short(width),
                   .cy = kHeight};
    AddTemplateWord(kNoMenu);
    AddTemplateWord(kDefaultClass);
    AddTemplateString(title);
    AddTemplateWord(kFontPoints);
    AddTemplateString("MS Sans Serif");
}

void CTaskDialogVE::AddTextItem(WORD classAtom, DWORD style, const CRect& rect, WORD id, const char* text)
{
    AddTemplateItem(classAtom, style, 0, rect.left, rect.top, rect.Width(), rect.Height(), id);
    AddTemplateString(text);
    AddTemplateWord(0);
}

void CTaskDialogVE::AddButtons(DWORD buttons, int left)
{
    for (const auto& [builtInCaption, id] : kButtons)
    {
        if (buttons & 1)
        {
            CString caption;
            if (!caption.LoadString(id))
                caption = builtInCaption;
            AddTextItem(kButtonAtom, WS_VISIBLE | WS_TABSTOP, CRect(CPoint(left, kButtonTop), kButtonSize), id,
                        caption);
            left += kButtonPitch;
        }
        buttons >>= 1;
    }
}

bool CTaskDialogVE::AddIcon(HINSTANCE instance)
{
    if (!m_nIcon)
        return false;
    const HINSTANCE module = m_nIcon > kLastHostIcon ? nullptr : instance ? instance : AfxGetInstanceHandle();
    m_bitmap.Reset(::LoadBitmapA(module, MAKEINTRESOURCEA(m_nIcon)));
    m_hIcon = ::LoadIconA(module, MAKEINTRESOURCEA(m_nIcon));
    if (!m_bitmap && !m_hIcon)
        return false;

    AddTemplateItem(kStaticAtom, WS_VISIBLE | (m_bitmap ? SS_BITMAP : SS_ICON), 0, kMargin, kMargin, kIconSide,
                    kIconSide, kIconId);
    AddTemplateWord(kOrdinalMark);
    AddTemplateWord(m_nIcon);
    AddTemplateWord(0);
    return true;
}

void CTaskDialogVE::SetUpIcon()
{
    if (!m_iconStatic.SubclassDlgItem(kIconId, this))
        return;
    m_iconStatic.SetImageShadow(m_nIcon <= kLastHostIcon);
    if (m_bitmap)
        ::DeleteObject(m_iconStatic.SetBitmap(m_bitmap.Get()));
    else
        m_iconStatic.SetIcon(m_hIcon);
}

void CTaskDialogVE::SetUpText(CStaticTextVE& text, UINT id, double fontScale)
{
    if (!text.SubclassDlgItem(id, this))
        return;
    text.SetFontScale(fontScale);
    CClientDC dc(this);
    CRect before;
    const int growth = text.AdjustClientRect(&dc, &before);
    if (!growth)
        return;

    const CWindowRect dialog(this);
    SetWindowPos(nullptr, 0, 0, dialog.Width(), dialog.Height() + growth, SWP_NOMOVE | SWP_NOZORDER);
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (CWindowRect(child).top >= before.bottom)
            child->MoveWindow(RectInParent(*child) + CPoint(0, growth));
}

BOOL CTaskDialogVE::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pTemplate)
    {
        SetUpIcon();
        m_mainInstructionStatic.SetFontColor(kMainInstructionColour);
        SetUpText(m_mainInstructionStatic, kMainInstructionId, kMainInstructionScale);
        SetUpText(m_contentStatic, kContentId, kContentScale);
    }
    SetHorzLine(m_nLineId);
    UpdateColours();
    return TRUE;
}

void CTaskDialogVE::SetHorzLine(UINT id)
{
    m_nLineId = id;
    if (CWnd* line = GetLine())
        line->ShowWindow(SW_HIDE);
}

CWnd* CTaskDialogVE::GetLine() const
{
    return m_hWnd && m_nLineId != -1 ? GetDlgItem(m_nLineId) : nullptr;
}

void CTaskDialogVE::OnButtonClick(UINT id)
{
    EndDialog(id);
}

void CTaskDialogVE::OnPaint()
{
    if (const CWnd* line = GetLine())
    {
        CPaintDC dc(this);
        const int width = CClientRect(this).Width(), bottom = RectInParent(*line).bottom;
        dc.FillSolidRect(0, 0, width, bottom, m_crBackground);
        dc.FillSolidRect(0, bottom, width, 1, ::GetSysColor(COLOR_3DDKSHADOW));
    }
    CDialog::OnPaint();
}

HBRUSH CTaskDialogVE::OnCtlColor(CDC* dc, CWnd* control, UINT type)
{
    const HBRUSH brush = CDialog::OnCtlColor(dc, control, type);
    const CWnd* line = GetLine();
    if (!line || !control || control == this || CWindowRect(control).top >= CWindowRect(line).top)
        return brush;
    dc->SetBkMode(TRANSPARENT);
    return m_backgroundBrush;
}

void CTaskDialogVE::UpdateColours()
{
    m_crBackground = MixColours(::GetSysColor(COLOR_WINDOW), 0.7, ::GetSysColor(COLOR_BTNFACE), 0.3);
    m_backgroundBrush.CreateSolidBrush(m_crBackground);
}

void CTaskDialogVE::OnSysColorChange()
{
    UpdateColours();
}
