// The emulated task dialog: intake of the configuration, layout and the dialog template.
#include "XTaskDialog.h"

#include <quillex/resources/resource.h>

#include <algorithm>
#include <cstring>

namespace
{

// DS_SETFONT is absent, so the dialog is measured in units of the system font, the same that
// GetDialogBaseUnits describes. The close box needs WS_SYSMENU, which Layout adds when cancelling
// is allowed.
constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
constexpr DWORD kRightToLeftStyle = WS_EX_RIGHT | WS_EX_RTLREADING;
constexpr DWORD kCommandLinkStyle = BS_OWNERDRAW | BS_ICON | BS_LEFT;
constexpr UINT kWrappedWithPrefixes = DT_WORDBREAK | DT_EXPANDTABS;
// DT_NOPREFIX makes an ampersand an ordinary character, as in running text. Without it the
// ampersand marks a shortcut letter and takes no width.
constexpr UINT kWrapped = kWrappedWithPrefixes | DT_NOPREFIX;
// Where the configuration accepts either a string or a resource, values below this are resource
// ids and the rest are pointers.
constexpr ULONG_PTR kFirstPointer = 0x10000;
constexpr int kMainIconSize = 32;
constexpr int kSmallIconSize = 16;
constexpr int kMargin = 10;
// The margin of 10 plus 32 icon pixels; the icon's top is at 14, hence 46.
constexpr int kMainIconRight = 42, kMainIconBottom = 46;
// The margin of 10, an icon of 16 and a gap of 5.
constexpr int kFooterTextIndent = 31;
constexpr int kButtonPaddingX = 32, kButtonPaddingY = 10, kButtonGap = 8;
constexpr int kCommandLinkIcon = 26, kCommandLinkMargin = 20;
constexpr int kProgressHeight = 14;
constexpr int kRadioIndent = 10;

struct StockIconIds
{
    ULONG_PTR id;
    int resource;
};

// The library's pictures of the system's stock icons.
constexpr ULONG_PTR kWarning = ULONG_PTR(WORD(-1)), kError = ULONG_PTR(WORD(-2)), kInformation = ULONG_PTR(WORD(-3)),
                    kShield = ULONG_PTR(WORD(-4));

// HRESULT_FROM_WIN32(0) would be S_OK, so a step that fails without setting an error code must
// answer E_FAIL to count as a failure.
HRESULT LastError()
{
    const DWORD error = ::GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The icon is not shared: each call makes one that must be destroyed.
HICON LoadOwnIcon(int id, int size)
{
    return static_cast<HICON>(
        ::LoadImageA(_AtlBaseModule.GetResourceInstance(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

// Must be asked before testing for a resource id: the stock ids are 65535 down to 65532, all of
// them below kFirstPointer.
bool IsStock(ULONG_PTR id)
{
    return id == kWarning || id == kError || id == kInformation || id == kShield;
}

// Text measured on the screen.
class Measurer
{
public:
    Measurer() : m_dc(::CreateDCA("DISPLAY", nullptr, nullptr, nullptr)) {}

    explicit operator bool() const { return bool(m_dc); }
    HDC Get() const { return m_dc.Get(); }

    // DT_CALCRECT draws nothing and sets the rectangle to what the text needs. With DT_WORDBREAK
    // the text wraps at width, though a single longer word makes the result wider.
    CSize Measure(HFONT font, const CString& text, int width, UINT flags) const
    {
        const qx::ScopedSelect select(m_dc.Get(), font);
        CRect rect(0, 0, width, width);
        ::DrawTextA(m_dc.Get(), text, text.GetLength(), rect, flags | DT_CALCRECT);
        return rect.Size();
    }

private:
    qx::UniqueMemoryDC m_dc;
};

// Writes the template into one block, each record in its place.
class TemplateWriter
{
public:
    // The writer does not know where the block ends; Run has to allocate all that these calls will
    // write.
    explicit TemplateWriter(BYTE* block) : m_start(block), m_next(block) {}

    void Bytes(const void* data, size_t size)
    {
        std::memcpy(m_next, data, size);
        m_next += size;
    }
    void Word(WORD word) { Bytes(&word, sizeof word); }
    void Text(const std::wstring& text) { Bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }
    // Counted from the start of the block: offset 25 moves on to 28, and 28 stays. The skipped
    // bytes keep what the block held, which is zero in Run.
    void Align() { m_next = m_start + ((m_next - m_start + 3) & ~3); }
    size_t Size() const { return m_next - m_start; }

private:
    BYTE* m_start;
    BYTE* m_next;
};

// Must match TemplateWriter::Text, terminator included, because Run adds up the size of the block
// with it.
size_t TextBytes(const std::wstring& text)
{
    return (text.size() + 1) * sizeof(wchar_t);
}

struct HeapBlockDeleter
{
    void operator()(void* block) const { ::HeapFree(::GetProcessHeap(), 0, block); }
};

CString ExecutableName()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Whichever kind of separator comes last starts the name; a path without one is returned
    // whole.
    const char* name = std::max(std::strrchr(path, '\\'), std::strrchr(path, '/'));
    return name ? name + 1 : path;
}

} // namespace

// Push buttons, check boxes and radio buttons are one window class, told apart by the bits of
// TypeStyle. Icons and texts are both Static.
CXTaskDialogItem::CXTaskDialogItem(ControlType type) : m_type(type)
{
    switch (type)
    {
    case PushButton:
    case CheckBox:
    case RadioButton:
        m_strClassName = L"Button";
        break;
    case Edit:
        m_strClassName = L"Edit";
        break;
    case ProgressBar:
        m_strClassName = L"msctls_progress32";
        break;
    case Link:
        m_strClassName = L"SysLink";
        break;
    default:
        m_strClassName = L"Static";
        break;
    }
}

// The style that each kind starts with; AddItem then adds and removes bits. WS_VISIBLE is
// included, so an item is hidden by removing it.
DWORD CXTaskDialogItem::TypeStyle(ControlType type)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (type)
    {
    case IconStatic:
        return child | SS_ICON;
    case PushButton:
        return child | WS_TABSTOP;
    case CheckBox:
        return child | WS_TABSTOP | BS_AUTOCHECKBOX;
    case ProgressBar:
        return child | PBS_SMOOTH;
    case RadioButton:
        return child | BS_AUTORADIOBUTTON;
    default:
        return child;
    }
}

// The order of m_commonButtons counts. Layout sets the common buttons out in this order and falls
// back on the first, OK, and LoadButtonCaptions pairs its string ids with them by index. The
// captions given here serve when no string is found.
CXTaskDialog::CXTaskDialog()
    : m_crMainBackground(RGB(255, 255, 255)), m_crText(::GetSysColor(COLOR_BTNTEXT)),
      m_crFooterBackground(RGB(240, 240, 240)), m_crSeparator(RGB(233, 233, 233)), m_crMainInstruction(RGB(0, 51, 153)),
      m_strDefaultCollapsedCaption("See &details >>"),
      m_strDefaultExpandedCaption("Hide &details <<"), m_commonButtons{{"OK", TDCBF_OK_BUTTON, IDOK},
                                                                       {"&Yes", TDCBF_YES_BUTTON, IDYES},
                                                                       {"&No", TDCBF_NO_BUTTON, IDNO},
                                                                       {"&Retry", TDCBF_RETRY_BUTTON, IDRETRY},
                                                                       {"Cancel", TDCBF_CANCEL_BUTTON, IDCANCEL},
                                                                       {"&Close", TDCBF_CLOSE_BUTTON, IDCLOSE}}
{
    OSVERSIONINFOA version{sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExA(&version);
#pragma GCC diagnostic pop
    // The animation setting exists from version 6 on; on older systems the field keeps its initial
    // value.
    if (version.dwMajorVersion >= 6)
        ::SystemParametersInfoA(SPI_GETCLIENTAREAANIMATION, 0, &m_bAnimationEnabled, 0);
}

// All these handles are the object's own. Icons that came from the caller were copied in
// LoadIcons, so the caller's are left alone.
CXTaskDialog::~CXTaskDialog()
{
    for (HBRUSH brush : {m_hMainBrush, m_hFooterBrush})
        if (brush)
            ::DeleteObject(brush);
    for (HFONT font : {m_hBodyFont, m_hMainInstructionFont})
        if (font)
            ::DeleteObject(font);
    for (HICON icon : {m_hMainIcon, m_hFooterIcon, m_hArrow, m_hHotArrow, m_hInformation32, m_hInformation16,
                       m_hWarning32, m_hWarning16, m_hError32, m_hError16, m_hShield32, m_hShield16})
        if (icon)
            ::DestroyIcon(icon);
}

// A string that is missing or empty leaves the built-in caption in place. That is no failure, so
// this step cannot stop the dialog.
HRESULT CXTaskDialog::LoadButtonCaptions()
{
    constexpr UINT ids[] = {IDS_TASK_OK, IDS_TASK_YES, IDS_TASK_NO, IDS_TASK_RETRY, IDS_TASK_CANCEL, IDS_TASK_CLOSE};
    for (int index = 0; index < 6; ++index)
    {
        CString caption;
        if (caption.LoadString(ids[index]) && !caption.IsEmpty())
            m_commonButtons[index].m_strCaption = caption;
    }
    return S_OK;
}

// Null gives an empty text, a value from 0x10000 up is read as a wide string, and anything between
// is a string id in the module.
HRESULT CXTaskDialog::LoadConfigString(HINSTANCE module, CString& text, const void* value)
{
    const auto number = reinterpret_cast<ULONG_PTR>(value);
    if (number == 0)
    {
        text.Empty();
        return S_OK;
    }
    if (number >= kFirstPointer)
    {
        text = static_cast<const wchar_t*>(value);
        return S_OK;
    }
    // With a buffer size of 0, LoadStringW stores a pointer to the string inside the resource.
    // That string need not have a terminator, so the returned length has to bound it.
    const wchar_t* resource = nullptr;
    ::SetLastError(ERROR_SUCCESS);
    const int length = ::LoadStringW(module, UINT(number), reinterpret_cast<wchar_t*>(&resource), 0);
    if (length <= 0 || !resource)
        return HRESULT_FROM_WIN32(::GetLastError() ? ::GetLastError() : ERROR_RESOURCE_NAME_NOT_FOUND);
    text = CString(resource, length);
    return S_OK;
}

// Removes the link tags and keeps the words between them. Both tags are matched in capitals only,
// so other spellings stay in the text.
CString CXTaskDialog::StripAnchors(const CString& text)
{
    std::string result(text.View());
    for (size_t at; (at = result.find("</A>")) != std::string::npos;)
        result.erase(at, 4);
    constexpr std::string_view opening = "<A HREF=";
    for (size_t at; (at = result.find(opening)) != std::string::npos;)
    {
        // An opening tag without its closing bracket has to end the loop; the search would
        // otherwise find the same place again and again.
        const size_t end = result.find('>', at + opening.size());
        if (end == std::string::npos)
            break;
        result.erase(at, end - at + 1);
    }
    return CString(std::string_view(result));
}

bool CXTaskDialog::CancelAllowed() const
{
    return Flag(TDF_ALLOW_DIALOG_CANCELLATION) || (m_pConfig->dwCommonButtons & TDCBF_CANCEL_BUTTON);
}

// The handles stay owned by this object. LoadIcons copies them, so that the icon in use and the
// stock icon can each be destroyed once.
HICON CXTaskDialog::StockIcon(ULONG_PTR id, bool large) const
{
    switch (id)
    {
    case kWarning:
        return large ? m_hWarning32 : m_hWarning16;
    case kError:
        return large ? m_hError32 : m_hError16;
    case kInformation:
        return large ? m_hInformation32 : m_hInformation16;
    case kShield:
        return large ? m_hShield32 : m_hShield16;
    default:
        return nullptr;
    }
}

// The steps depend on their order: LoadIcons copies the stock icons made by CreateResources, and
// Layout measures the texts and allows for the icons found before it. The first failure is
// returned. The configuration is kept as a pointer, so it must stay valid until the dialog has
// closed.
HRESULT CXTaskDialog::TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                         BOOL* verificationChecked)
{
    if (!config)
        return E_INVALIDARG;
    m_pConfig = config;
    for (const auto step : {&CXTaskDialog::LoadButtonCaptions, &CXTaskDialog::CreateResources,
                            &CXTaskDialog::ResolveTexts, &CXTaskDialog::LoadIcons, &CXTaskDialog::Layout})
        if (const HRESULT result = (this->*step)(); FAILED(result))
            return result;
    if (const HRESULT result = Run(button); FAILED(result))
        return result;
    // Both of these outputs are optional, and they are left as they were when a step or the dialog
    // has failed.
    if (verificationChecked)
        *verificationChecked = m_bVerificationChecked;
    if (radioButton)
        *radioButton = m_nCheckedRadioId;
    return S_OK;
}

HRESULT CXTaskDialog::CreateResources()
{
    // Frees what an earlier call left. The field is nulled at once, so that a failure further down
    // leaves no dead handle for the destructor.
    for (HBRUSH* brush : {&m_hMainBrush, &m_hFooterBrush})
        if (*brush)
            ::DeleteObject(std::exchange(*brush, nullptr));
    m_hMainBrush = ::CreateSolidBrush(m_crMainBackground);
    m_hFooterBrush = ::CreateSolidBrush(m_crFooterBackground);
    if (!m_hMainBrush || !m_hFooterBrush)
        return LastError();

    const struct
    {
        HICON* icon;
        int id;
        int size;
    } icons[] = {{&m_hArrow, IDI_TASK_ARROW, kSmallIconSize},
                 {&m_hHotArrow, IDI_TASK_ARROW_HOT, kSmallIconSize},
                 {&m_hWarning16, IDI_TASK_WARNING, kSmallIconSize},
                 {&m_hWarning32, IDI_TASK_WARNING, kMainIconSize},
                 {&m_hError16, IDI_TASK_ERROR, kSmallIconSize},
                 {&m_hError32, IDI_TASK_ERROR, kMainIconSize},
                 {&m_hInformation16, IDI_TASK_INFORMATION, kSmallIconSize},
                 {&m_hInformation32, IDI_TASK_INFORMATION, kMainIconSize},
                 {&m_hShield16, IDI_TASK_SHIELD, kSmallIconSize},
                 {&m_hShield32, IDI_TASK_SHIELD, kMainIconSize}};
    for (const auto& [icon, id, size] : icons)
    {
        if (*icon)
            ::DestroyIcon(std::exchange(*icon, nullptr));
        if (!(*icon = LoadOwnIcon(id, size)))
            return LastError();
    }
    return S_OK;
}

HRESULT CXTaskDialog::ResolveTexts()
{
    const TASKDIALOGCONFIG& config = *m_pConfig;
    const HINSTANCE module = config.hInstance;
    if (const HRESULT result = LoadConfigString(module, m_strTitle, config.pszWindowTitle); FAILED(result))
        return result;
    // A dialog without a title is named after the program file.
    if (m_strTitle.IsEmpty())
        m_strTitle = ExecutableName();

    const bool links = Flag(TDF_ENABLE_HYPERLINKS);
    // The tagged text goes to the link control, while the display copy, without tags, is what
    // Layout measures.
    const auto display = [links](const CString& text) { return links ? StripAnchors(text) : text; };
    const struct
    {
        CString* text;
        const wchar_t* value;
        CString* displayText;
    } texts[] = {{&m_strMainInstruction, config.pszMainInstruction, nullptr},
                 {&m_strContent, config.pszContent, &m_strContentDisplay},
                 {&m_strExpandedInformation, config.pszExpandedInformation, &m_strExpandedInformationDisplay},
                 {&m_strExpandedCaption, config.pszExpandedControlText, nullptr},
                 {&m_strCollapsedCaption, config.pszCollapsedControlText, nullptr},
                 {&m_strVerification, config.pszVerificationText, nullptr},
                 {&m_strFooter, config.pszFooter, &m_strFooterDisplay}};
    for (const auto& [text, value, displayText] : texts)
    {
        if (const HRESULT result = LoadConfigString(module, *text, value); FAILED(result))
            return result;
        if (displayText)
            *displayText = display(*text);
    }
    if (m_strExpandedCaption.IsEmpty())
        m_strExpandedCaption = m_strDefaultExpandedCaption;
    if (m_strCollapsedCaption.IsEmpty())
        m_strCollapsedCaption = m_strDefaultCollapsedCaption;

    // A custom text whose string does not load shows empty.
    m_customTexts.clear();
    // Buttons first, then radio buttons, in one list: with 3 buttons, radio button 0 is entry 3.
    // Layout finds the captions by this rule.
    for (UINT index = 0; index < config.cButtons; ++index)
        LoadConfigString(module, m_customTexts.emplace_back(), config.pButtons[index].pszButtonText);
    for (UINT index = 0; index < config.cRadioButtons; ++index)
        LoadConfigString(module, m_customTexts.emplace_back(), config.pRadioButtons[index].pszButtonText);
    return S_OK;
}

HRESULT CXTaskDialog::LoadIcons()
{
    const TASKDIALOGCONFIG& config = *m_pConfig;
    if (m_hMainIcon)
        ::DestroyIcon(std::exchange(m_hMainIcon, nullptr));
    m_bMainIconIsStock = FALSE;
    // The flag says which member of the icon union the caller filled. The handle is copied, and a
    // null one means no icon.
    if (Flag(TDF_USE_HICON_MAIN))
    {
        if (config.hMainIcon && !(m_hMainIcon = ::CopyIcon(config.hMainIcon)))
            return LastError();
    }
    else if (const auto id = reinterpret_cast<ULONG_PTR>(config.pszMainIcon); IsStock(id))
    {
        if (!(m_hMainIcon = ::CopyIcon(StockIcon(id, true))))
            return LastError();
        m_bMainIconIsStock = TRUE;
    }
    else if (config.hInstance && id && id < kFirstPointer)
    {
        m_hMainIcon = static_cast<HICON>(::LoadImageA(config.hInstance, MAKEINTRESOURCEA(id), IMAGE_ICON,
                                                      ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
        if (!m_hMainIcon)
            return LastError();
    }

    // A footer icon that cannot be had is left out.
    if (m_hFooterIcon)
        ::DestroyIcon(std::exchange(m_hFooterIcon, nullptr));
    if (Flag(TDF_USE_HICON_FOOTER))
        m_hFooterIcon = config.hFooterIcon ? ::CopyIcon(config.hFooterIcon) : nullptr;
    else if (const auto id = reinterpret_cast<ULONG_PTR>(config.pszFooterIcon); IsStock(id))
        m_hFooterIcon = ::CopyIcon(StockIcon(id, false));
    else if (config.hInstance && id && id < kFirstPointer)
        m_hFooterIcon = static_cast<HICON>(
            ::LoadImageA(config.hInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, kSmallIconSize, kSmallIconSize, 0));
    return S_OK;
}

// Converts pixels to dialog units, a quarter of the base width and an eighth of the base height.
// With a base of 8 by 16, a left of 52 becomes 26 and a top of 10 becomes 5; fractions are
// dropped. An exception while the item is built becomes E_OUTOFMEMORY.
HRESULT CXTaskDialog::AddItem(CXTaskDialogItem::ControlType type, const CRect& pixels, int id, const CString& text,
                              DWORD extraStyle, DWORD removeStyle)
{
    try
    {
        const LONG base = ::GetDialogBaseUnits();
        const int baseX = LOWORD(base), baseY = HIWORD(base);
        auto item = std::make_unique<CXTaskDialogItem>(type);
        item->m_x = short(pixels.left * 4 / baseX);
        item->m_y = short(pixels.top * 8 / baseY);
        item->m_cx = short(pixels.Width() * 4 / baseX);
        item->m_cy = short(pixels.Height() * 8 / baseY);
        item->m_wId = WORD(id);
        item->m_strText = text.Wide();
        // Removal comes last, so it wins over both the type's own style and the extra bits.
        item->m_dwStyle = (CXTaskDialogItem::TypeStyle(type) | extraStyle) & ~removeStyle;
        if (type == CXTaskDialogItem::PushButton)
        {
            ++m_nPushButtons;
            // A configured default of 0 means the first push button added, so the order of the
            // calls in Layout decides it.
            if (m_pConfig->nDefaultButton == id || (m_pConfig->nDefaultButton == 0 && m_nPushButtons == 1))
                m_nDefaultButton = id;
        }
        m_items.push_back(std::move(item));
        // Run writes this count in the header, so it must grow along with m_items.
        ++m_template.cdit;
        return S_OK;
    }
    catch (...)
    {
        return E_OUTOFMEMORY;
    }
}

// Works in pixels: it measures the texts, settles the width, then places the items from top to
// bottom with a running y, and AddItem turns each rectangle into dialog units. The content width
// must be known before the heights, since a wrapped text grows taller as it gets narrower.
HRESULT CXTaskDialog::Layout()
{
    const TASKDIALOGCONFIG& config = *m_pConfig;
    const bool commandLinks = Flag(TDF_USE_COMMAND_LINKS);
    const bool linkIcons = !Flag(TDF_USE_COMMAND_LINKS_NO_ICON);
    const bool hyperlinks = Flag(TDF_ENABLE_HYPERLINKS);
    const bool footerInformation = Flag(TDF_EXPAND_FOOTER_AREA);
    const auto textType = hyperlinks ? CXTaskDialogItem::Link : CXTaskDialogItem::TextStatic;
    const auto customText = [&](UINT index) -> const CString& { return m_customTexts[index]; };
    const auto radioText = [&](UINT index) -> const CString& { return m_customTexts[config.cButtons + index]; };

    // Fonts
    NONCLIENTMETRICSA metrics{sizeof metrics};
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return LastError();
    for (HFONT* font : {&m_hBodyFont, &m_hMainInstructionFont})
        if (*font)
            ::DeleteObject(std::exchange(*font, nullptr));
    m_hBodyFont = ::CreateFontIndirectA(&metrics.lfMessageFont);
    LOGFONTA large = metrics.lfMessageFont;
    // The factor keeps the sign, which matters because a negative height means character height:
    // -12 becomes -18.
    large.lfHeight = LONG(large.lfHeight * 1.5);
    m_hMainInstructionFont = ::CreateFontIndirectA(&large);
    if (!m_hBodyFont || !m_hMainInstructionFont)
        return LastError();
    const Measurer measurer;
    if (!measurer)
        return LastError();
    // An empty text takes no room at all, not even the height of a line.
    const auto measure = [&](HFONT font, const CString& text, int width, UINT flags) {
        return text.IsEmpty() ? CSize() : measurer.Measure(font, text, width, flags);
    };

    // Buttons
    std::vector<const CXTaskDialogButtonDetails*> common;
    for (const CXTaskDialogButtonDetails& button : m_commonButtons)
        if (config.dwCommonButtons & button.m_nFlag)
            common.push_back(&button);
    // Command links stand in the body, so they take no place in the button row.
    const UINT customPushButtons = commandLinks ? 0 : config.cButtons;
    // A dialog without any button of its own gets OK.
    if (common.empty() && config.cButtons == 0)
        common.push_back(&m_commonButtons[0]);
    const int buttonCount = int(common.size() + customPushButtons);

    // Width limit
    const LONG base = ::GetDialogBaseUnits();
    int limit;
    if (config.cxWidth)
        limit = int(config.cxWidth) * LOWORD(base) / 8;
    else
    {
        int screen = ::GetSystemMetrics(SM_CXSCREEN);
        MONITORINFO monitor{sizeof monitor};
        if (config.hwndParent &&
            ::GetMonitorInfoA(::MonitorFromWindow(config.hwndParent, MONITOR_DEFAULTTONEAREST), &monitor))
            screen = monitor.rcMonitor.right - monitor.rcMonitor.left;
        // On a monitor 1920 wide this gives 1040, which the lines below reduce to 1020, and to 988
        // beside a main icon. The owner's monitor counts when there is an owner.
        limit = screen / 2 + 80;
    }
    limit -= 20;
    if (m_hMainIcon)
        limit -= 32;

    // Button sizes and ids
    CSize button;
    // All buttons of the row share one size, set by the largest caption: one of 40 by 13 asks for
    // at least 72 by 23.
    const auto widen = [&](const CString& caption) {
        const CSize size = measurer.Measure(m_hBodyFont, caption, limit, 0);
        button.cx = std::max<LONG>(button.cx, size.cx + kButtonPaddingX);
        button.cy = std::max<LONG>(button.cy, size.cy + kButtonPaddingY);
    };
    for (const CXTaskDialogButtonDetails* details : common)
        widen(details->m_strCaption);
    for (UINT index = 0; index < customPushButtons; ++index)
        widen(customText(index));
    int expandoWidth = 0;
    if (!m_strExpandedInformation.IsEmpty())
        for (const CString* caption : {&m_strCollapsedCaption, &m_strExpandedCaption})
        {
            // Both captions are measured so that the button fits either state. Its width is its
            // own, but its height goes into the size that the row shares.
            const CSize size = measurer.Measure(m_hBodyFont, *caption, limit, 0);
            expandoWidth = std::max<int>(expandoWidth, size.cx + kButtonPaddingX);
            button.cy = std::max<LONG>(button.cy, size.cy + kButtonPaddingY);
        }
    // New ids lie above every common id, whether its button shows or not.
    m_nHighestId = IDCLOSE;
    for (const CXTaskDialogButtonDetails& details : m_commonButtons)
        m_nHighestId = std::max(m_nHighestId, details.m_nId);
    for (UINT index = 0; index < config.cButtons; ++index)
        m_nHighestId = std::max(m_nHighestId, config.pButtons[index].nButtonID);
    for (UINT index = 0; index < config.cRadioButtons; ++index)
        m_nHighestId = std::max(m_nHighestId, config.pRadioButtons[index].nButtonID);

    // Three buttons 75 wide take (75 + 8) * 3 - 8 = 241. A row wider than the limit raises the
    // limit for the texts measured below.
    const int rowWidth = buttonCount ? (button.cx + kButtonGap) * buttonCount - kButtonGap : 0;
    if (rowWidth > limit)
        limit = rowWidth + 20;

    // Content width
    const int x = m_hMainIcon ? 52 : kMargin;
    // The width of the body, counted from x, the left edge of its texts.
    int content = 0;
    const auto widenContent = [&](int width) { content = std::max(content, width); };
    widenContent(measure(m_hMainInstructionFont, m_strMainInstruction, limit, kWrapped).cx);
    for (const CString* text : {&m_strContentDisplay, &m_strExpandedInformationDisplay, &m_strFooterDisplay})
        widenContent(measure(m_hBodyFont, *text, limit, kWrapped).cx);
    // The check box shows its ampersands as prefixes, so they take no room.
    widenContent(measure(m_hBodyFont, m_strVerification, limit, kWrappedWithPrefixes).cx);
    content += 1;
    if (commandLinks)
        for (UINT index = 0; index < config.cButtons; ++index)
        {
            const CString& text = customText(index);
            // The part up to the first line break is the title, in the large font; the rest is a
            // note in the body font.
            const int lineBreak = text.Find('\n');
            const CString title = lineBreak >= 0 ? text.Left(lineBreak) : text;
            int width = measure(m_hMainInstructionFont, title, limit, DT_SINGLELINE).cx;
            if (lineBreak >= 0)
                width = std::max<int>(width, measure(m_hBodyFont, text.Mid(lineBreak + 1), limit, kWrapped).cx);
            // A title of 100 needs 146 with an icon: 20 for the margin and 26 for the picture.
            widenContent(width + kCommandLinkMargin + (linkIcons ? kCommandLinkIcon : 0));
        }
    // Radio captions start after their indent and circle, and an indented footer after its icon: make room for both.
    const int checkWidth = ::GetSystemMetrics(SM_CXMENUCHECK) + 6;
    for (UINT index = 0; index < config.cRadioButtons; ++index)
        widenContent(kRadioIndent + checkWidth + measure(m_hBodyFont, radioText(index), limit, DT_SINGLELINE).cx);
    // The check box starts at the margin, not at x, so the difference is taken off. With x at 52,
    // a checkWidth of 21 and a text of 200, the body needs 179: from 10 to 52 + 179 = 231 there
    // are the 221 pixels required.
    if (!m_strVerification.IsEmpty())
        widenContent(kMargin - x + checkWidth + measure(m_hBodyFont, m_strVerification, limit, 0).cx);
    if (m_hFooterIcon && !m_strFooterDisplay.IsEmpty())
        widenContent(kFooterTextIndent - x + measure(m_hBodyFont, m_strFooterDisplay, limit, kWrapped).cx + 1);

    // Heights
    const int mainHeight = measure(m_hMainInstructionFont, m_strMainInstruction, content, kWrapped).cy + 1;
    const int contentHeight = measure(m_hBodyFont, m_strContentDisplay, content, kWrapped).cy + 1;
    m_nExpandedHeight = measure(m_hBodyFont, m_strExpandedInformationDisplay, content, kWrapped).cy + 1;
    const int verificationHeight = measure(m_hBodyFont, m_strVerification, limit, kWrappedWithPrefixes).cy + 1;
    const int footerHeight = measure(m_hBodyFont, m_strFooterDisplay, limit, kWrapped).cy + 1;

    // The dialog
    m_template = {};
    m_template.style = kDialogStyle;
    if (Flag(TDF_POSITION_RELATIVE_TO_WINDOW))
        m_template.style |= DS_CENTER;
    if (Flag(TDF_CAN_BE_MINIMIZED))
        m_template.style |= WS_MINIMIZEBOX;
    if (CancelAllowed())
        m_template.style |= WS_SYSMENU;
    if (Flag(TDF_RTL_LAYOUT))
        m_template.dwExtendedStyle = kRightToLeftStyle;
    // What an earlier layout left must go: AddItem finds the first push button by counting from 0,
    // and -1 marks an item or separator that the dialog does not have.
    m_items.clear();
    m_nPushButtons = 0;
    m_nDefaultButton = -1;
    for (int* id : {&m_nMainIconId, &m_nMainInstructionId, &m_nProgressBarId, &m_nFooterIconId, &m_nFooterTextId,
                    &m_nContentId, &m_nVerificationId, &m_nExpandedInformationId, &m_nExpandoButtonId})
        *id = -1;
    std::fill(std::begin(m_separator), std::end(m_separator), -1);
    std::fill(std::begin(m_target), std::end(m_target), -1);
    m_bExpanded = Flag(TDF_EXPANDED_BY_DEFAULT);

    HRESULT result = S_OK;
    // After the first failure further calls add nothing, so the result is tested once, at the end.
    const auto add = [&](CXTaskDialogItem::ControlType type, const CRect& rect, int id, const CString& text,
                         DWORD extra = 0, DWORD remove = 0) {
        if (SUCCEEDED(result))
            result = AddItem(type, rect, id, text, extra, remove);
    };
    // This is a style to remove: collapsed information is still an item of the dialog, but without
    // WS_VISIBLE.
    const DWORD hiddenWhileCollapsed = m_bExpanded ? 0 : WS_VISIBLE;

    if (m_hMainIcon)
        add(CXTaskDialogItem::TextStatic, {kMargin, 14, kMainIconRight, kMainIconBottom}, m_nMainIconId = NextId(), "");
    const int right = x + content;
    // The expando button stands at the left edge, below the body; a narrow body would cut it off.
    const int width = std::max({right + kMargin, rowWidth + 20, expandoWidth ? kMargin + expandoWidth + kMargin : 0});

    int y = 5;
    if (!m_strMainInstruction.IsEmpty())
    {
        add(CXTaskDialogItem::TextStatic, {x, 10, right, 10 + mainHeight}, m_nMainInstructionId = NextId(),
            m_strMainInstruction);
        y = 10 + mainHeight + 5;
    }
    if (!m_strContent.IsEmpty())
    {
        y += 5;
        add(textType, {x, y, right, y + contentHeight}, m_nContentId = NextId(), m_strContent);
        y += contentHeight + 5;
    }
    if (!m_strExpandedInformation.IsEmpty() && !footerInformation)
    {
        add(textType, {x, y + 5, right, y + 5 + m_nExpandedHeight}, m_nExpandedInformationId = NextId(),
            m_strExpandedInformation, 0, hiddenWhileCollapsed);
        // While collapsed the text takes no height: y stays, and what follows begins where the
        // hidden text lies.
        if (m_bExpanded)
            y += 5 + m_nExpandedHeight + 5;
    }
    if (Flag(TDF_SHOW_PROGRESS_BAR | TDF_SHOW_MARQUEE_PROGRESS_BAR))
    {
        y += 5;
        add(CXTaskDialogItem::ProgressBar, {x, y, width - kMargin, y + kProgressHeight}, m_nProgressBarId = NextId(),
            "", Flag(TDF_SHOW_MARQUEE_PROGRESS_BAR) ? PBS_MARQUEE : 0);
        y += kProgressHeight + 5;
    }
    for (UINT index = 0; index < config.cRadioButtons; ++index)
    {
        if (index == 0)
            y += 5;
        const int height = measure(m_hBodyFont, radioText(index), limit, DT_SINGLELINE).cy;
        // WS_GROUP on the first radio button begins the group within which selecting one clears
        // the others.
        add(CXTaskDialogItem::RadioButton, {x + kRadioIndent, y, right, y + height},
            config.pRadioButtons[index].nButtonID, radioText(index), index == 0 ? WS_GROUP : 0);
        y += height + 5;
    }
    if (commandLinks && config.cButtons)
    {
        y += 5;
        const int textWidth = CXTaskDialogCommandLink::CalculateCommandLinkTextWidth(right - x, linkIcons);
        for (UINT index = 0; index < config.cButtons; ++index)
        {
            const int height = CXTaskDialogCommandLink::MeasureCommandLink(measurer.Get(), m_hMainInstructionFont,
                                                                           m_hBodyFont, customText(index), textWidth);
            add(CXTaskDialogItem::PushButton, {x, y, right, y + height}, config.pButtons[index].nButtonID,
                customText(index), kCommandLinkStyle);
            y += height;
        }
        y += 5;
    }
    // A body shorter than the icon is stretched to it: a y of 30 becomes 51.
    if (m_hMainIcon && y <= kMainIconBottom)
        y = kMainIconBottom + 5;

    // The button row
    m_separator[0] = y + 5;
    const int top = y + 15;
    // Aligns the row to the right: in a width of 400, a row of 241 starts at 149 and ends at 390,
    // one margin short of the edge.
    int left = width - rowWidth - kMargin;
    for (UINT index = 0; index < customPushButtons; ++index, left += button.cx + kButtonGap)
        add(CXTaskDialogItem::PushButton, {CPoint(left, top), button}, config.pButtons[index].nButtonID,
            customText(index));
    for (const CXTaskDialogButtonDetails* details : common)
    {
        add(CXTaskDialogItem::PushButton, {CPoint(left, top), button}, details->m_nId, details->m_strCaption, WS_GROUP);
        left += button.cx + kButtonGap;
    }
    // With command links there may be no row, and then the next item starts where the row would
    // have been.
    y = buttonCount ? top + button.cy + 5 : top;

    if (!m_strExpandedInformation.IsEmpty())
    {
        add(CXTaskDialogItem::PushButton, {kMargin, y, kMargin + expandoWidth, y + button.cy},
            m_nExpandoButtonId = NextId(), m_bExpanded ? m_strExpandedCaption : m_strCollapsedCaption);
        y += button.cy + 5;
    }
    if (!m_strVerification.IsEmpty())
    {
        add(CXTaskDialogItem::CheckBox, {kMargin, y, right, y + verificationHeight}, m_nVerificationId = NextId(),
            m_strVerification);
        y += verificationHeight + 5;
    }
    else if (!buttonCount && m_strExpandedInformation.IsEmpty())
        m_separator[0] = -1;
    // Takes the first free place. If the row's line was just dropped, the footer's line goes to
    // place 0; with all places in use the last is overwritten.
    const auto nextSeparator = [&]() -> int& {
        for (int& separator : m_separator)
            if (separator < 0)
                return separator;
        return m_separator[kSeparators - 1];
    };

    // The footer
    if (m_hFooterIcon || !m_strFooter.IsEmpty())
    {
        nextSeparator() = y + 5;
        y += 15;
        int bottom = y;
        int textLeft = kMargin;
        if (m_hFooterIcon)
        {
            // Centres the icon on a taller text: a height of 29 moves it down by 6. The footer
            // then ends at the lower of the two.
            const int offset = footerHeight > kSmallIconSize ? (footerHeight - kSmallIconSize) / 2 : 0;
            add(CXTaskDialogItem::TextStatic, {kMargin, y + offset, 26, y + offset + kSmallIconSize},
                m_nFooterIconId = NextId(), "");
            bottom = y + offset + kSmallIconSize;
            textLeft = kFooterTextIndent;
        }
        if (!m_strFooter.IsEmpty())
        {
            add(textType, {textLeft, y, right, y + footerHeight}, m_nFooterTextId = NextId(), m_strFooter);
            bottom = std::max(bottom, y + footerHeight);
        }
        y = bottom + 5;
    }
    if (!m_strExpandedInformation.IsEmpty() && footerInformation)
    {
        add(textType, {kMargin, y + 15, right, y + 15 + m_nExpandedHeight}, m_nExpandedInformationId = NextId(),
            m_strExpandedInformation, 0, hiddenWhileCollapsed);
        // Place 0 is in use here, since the expando button keeps the row's line. The new line goes
        // to place 1, or to 2 when the footer has 1; a collapsed text gets no line.
        if (m_bExpanded)
        {
            (m_separator[1] < 0 ? m_separator[1] : m_separator[2]) = y + 5;
            y += 15 + m_nExpandedHeight + 5;
        }
    }
    if (FAILED(result))
        return result;

    m_template.x = m_template.y = 0;
    // With a base of 8 by 16, a width of 400 becomes 200 units and a y of 295, with 5 added,
    // becomes 150.
    m_template.cx = short(width * 4 / LOWORD(base));
    m_template.cy = short((y + 5) * 8 / HIWORD(base));
    return S_OK;
}

// Adds up the size of the template, writes it into one block of that size and runs the dialog from
// it. The two loops over m_items must stay in step: a field written in the second without being
// counted in the first would run over the end.
HRESULT CXTaskDialog::Run(int* button)
{
    const std::wstring title = m_strTitle.Wide();
    // The sizes of DLGTEMPLATE and DLGITEMTEMPLATE as they lie in a template, without padding.
    constexpr size_t headerBytes = 18, itemHeaderBytes = 18;
    size_t size = headerBytes + 2 * sizeof(WORD) + TextBytes(title);
    for (const auto& item : m_items)
    {
        // The same rounding as in TemplateWriter::Align, since each item record must start at a
        // multiple of four.
        size = (size + 3) & ~size_t(3);
        size += itemHeaderBytes + TextBytes(item->m_strClassName) + TextBytes(item->m_strText) + sizeof(WORD);
    }
    const std::unique_ptr<void, HeapBlockDeleter> block(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    if (!block)
        return E_OUTOFMEMORY;

    TemplateWriter writer(static_cast<BYTE*>(block.get()));
    writer.Bytes(&m_template, headerBytes);
    // The words for menu and window class: zero means no menu and the standard dialog class. The
    // title follows, and then no font, as the style announces none.
    writer.Word(0);
    writer.Word(0);
    writer.Text(title);
    for (const auto& item : m_items)
    {
        writer.Align();
        const DLGITEMTEMPLATE header{item->m_dwStyle, item->m_dwExStyle, item->m_x,  item->m_y,
                                     item->m_cx,      item->m_cy,        item->m_wId};
        writer.Bytes(&header, itemHeaderBytes);
        writer.Text(item->m_strClassName);
        writer.Text(item->m_strText);
        writer.Word(0);
    }

    // The template holds links and a progress bar.
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LINK_CLASS | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);
    m_bShown = false;
    ::SetLastError(ERROR_SUCCESS);
    const INT_PTR result = DoModalIndirect(_AtlBaseModule.GetModuleInstance(),
                                           static_cast<const DLGTEMPLATE*>(block.get()), m_pConfig->hwndParent);
    // The system answers -1, or 0 for a bad owner, when it could not make the dialog; a callback may well end one
    // with either.
    if (!m_bShown)
    {
        // The error code was cleared before the call, so this is not one left over from earlier
        // work.
        const HRESULT failure = LastError();
        if (button)
            *button = -1;
        return failure;
    }
    if (button)
        *button = int(result);
    return S_OK;
}
