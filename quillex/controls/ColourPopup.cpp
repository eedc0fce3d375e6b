/*
 * Shows a grid of colours in a popup window that captures the mouse, and reports to its owner by
 * sent messages. Create lays out boxes and cells once and marks the cell of the starting colour.
 * Mouse and arrow keys move the hot selection through ChangeSelection, which repaints the two
 * cells concerned and announces the colour; a button release, Enter, Space, Escape or a switch to
 * another application goes to EndSelection. Cells count from 0 and the two boxes have negative
 * codes, so one index runs through layout, hit testing, drawing and keys. Callers must not touch
 * the object after EndSelection.
 */
#include "ColourPopup.h"

#include "ControlHelpers.h"

#include <quillex/imaging/DCHelpers.h>

#include <commdlg.h>

#include <algorithm>

// The position is the cell number: with eight to a row, entry 19 lies in row 2, column 3, counted
// from 0. Where a colour occurs twice, FindCellFromColour marks the first. The names become the
// tool tips.
CColourPopup::ColourEntry CColourPopup::m_crColours[] = {{RGB(0, 0, 0), "Black"},
                                                         {RGB(165, 42, 0), "Brown"},
                                                         {RGB(0, 64, 64), "Dark Olive Green"},
                                                         {RGB(0, 85, 0), "Dark Green"},
                                                         {RGB(0, 0, 94), "Dark Teal"},
                                                         {RGB(0, 0, 139), "Dark blue"},
                                                         {RGB(75, 0, 130), "Indigo"},
                                                         {RGB(40, 40, 40), "Dark grey"},
                                                         {RGB(139, 0, 0), "Dark red"},
                                                         {RGB(255, 104, 32), "Orange"},
                                                         {RGB(139, 139, 0), "Dark yellow"},
                                                         {RGB(0, 147, 0), "Green"},
                                                         {RGB(56, 142, 142), "Teal"},
                                                         {RGB(0, 0, 255), "Blue"},
                                                         {RGB(123, 123, 192), "Blue-grey"},
                                                         {RGB(102, 102, 102), "Grey - 40"},
                                                         {RGB(255, 0, 0), "Red"},
                                                         {RGB(255, 173, 91), "Light orange"},
                                                         {RGB(50, 205, 50), "Lime"},
                                                         {RGB(60, 179, 113), "Sea green"},
                                                         {RGB(127, 255, 212), "Aqua"},
                                                         {RGB(125, 158, 192), "Light blue"},
                                                         {RGB(128, 0, 128), "Violet"},
                                                         {RGB(127, 127, 127), "Grey - 50"},
                                                         {RGB(255, 192, 203), "Pink"},
                                                         {RGB(255, 215, 0), "Gold"},
                                                         {RGB(255, 255, 0), "Yellow"},
                                                         {RGB(0, 255, 0), "Bright green"},
                                                         {RGB(64, 224, 208), "Turquoise"},
                                                         {RGB(192, 255, 255), "Skyblue"},
                                                         {RGB(72, 0, 72), "Plum"},
                                                         {RGB(192, 192, 192), "Light grey"},
                                                         {RGB(255, 228, 225), "Rose"},
                                                         {RGB(210, 180, 140), "Tan"},
                                                         {RGB(255, 255, 224), "Light yellow"},
                                                         {RGB(152, 251, 152), "Pale green "},
                                                         {RGB(175, 238, 238), "Pale turquoise"},
                                                         {RGB(104, 131, 139), "Pale blue"},
                                                         {RGB(230, 230, 250), "Lavender"},
                                                         {RGB(255, 255, 255), "White"}};

namespace
{

constexpr int kColourCount = std::size(CColourPopup::m_crColours);
constexpr int kColumns = 8;
constexpr int kCellSize = 18;
constexpr int kSmallestSwatch = 7;
constexpr int kProvisionalSize = 100;
constexpr UINT_PTR kToolId = 1;
constexpr WORD kPaletteVersion = 0x300;

HPALETTE CreateTablePalette()
{
    // LOGPALETTE ends in an array of one entry; this has the same layout with room for the whole
    // table.
    struct
    {
        WORD version = kPaletteVersion;
        WORD count = kColourCount;
        PALETTEENTRY entries[kColourCount];
    } palette;
    std::ranges::transform(CColourPopup::m_crColours, palette.entries, [](const auto& entry) {
        return PALETTEENTRY{GetRValue(entry.colour), GetGValue(entry.colour), GetBValue(entry.colour), 0};
    });
    return ::CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

bool AskForColour(HWND owner, COLORREF& colour)
{
    // The user's own colours last from one dialog to the next.
    static std::vector<COLORREF> customColours(16, RGB(255, 255, 255));
    CHOOSECOLORA request{.lStructSize = sizeof request,
                         .hwndOwner = owner,
                         .rgbResult = colour,
                         .lpCustColors = customColours.data(),
                         .Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT};
    if (!::ChooseColorA(&request))
        return false;
    colour = request.rgbResult;
    return true;
}

} // namespace

BEGIN_MESSAGE_MAP(CColourPopup, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_ACTIVATEAPP()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CColourPopup::CColourPopup()
{
    Initialise();
}

CColourPopup::CColourPopup(CPoint at, COLORREF colour, CWnd* parent, const char* defaultText, const char* customText)
    : CColourPopup()
{
    Create(at, colour, parent, defaultText, customText);
}

CColourPopup::~CColourPopup() = default;

void CColourPopup::Initialise()
{
    m_nColourCount = kColourCount;
    m_nEdge = ::GetSystemMetrics(SM_CXEDGE);
    // With an edge of 2 the minimum of 18 wins over 2 * 2 + 7 = 11; from an edge of 6 on the cell
    // grows, there to 19.
    m_nCellSize = std::max(kCellSize, 2 * m_nEdge + kSmallestSwatch);
    m_nHotSel = m_nInitialSel = kNoCell;
    const LOGFONTA font = ScaledMessageFont(1.0);
    m_font.CreateFontIndirect(&font);
    m_palette.Attach(CreateTablePalette());
}

BOOL CColourPopup::Create(CPoint at, COLORREF colour, CWnd* parent, const char* defaultText, const char* customText)
{
    // While this is set, OnNcDestroy does not delete and OnActivateApp does not end the selection,
    // since the code below still uses the object.
    const qx::ScopedValue creating(m_bCreating, true);
    m_pOwner = parent;
    SetOwner(parent);
    m_crInitial = m_crChosen = colour;
    // The texts come before the layout because IsBox goes by them; a null one leaves its string
    // empty, and the popup without that box.
    m_sDefaultText = defaultText;
    m_sCustomText = customText;

    const char* const className = AfxRegisterWndClass(CS_CLASSDC | CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // The size is provisional, as measuring the texts needs the window's DC; SetWindowSize then
    // sets the real one.
    if (!CreateEx(0, className, "", WS_VISIBLE | WS_POPUP, at.x, at.y, kProvisionalSize, kProvisionalSize, m_hWndOwner,
                  nullptr))
        return FALSE;
    SetWindowSize();
    CreateToolTips();
    FindCellFromColour(colour);
    SetCapture();
    return TRUE;
}

void CColourPopup::OnNcDestroy()
{
    // The base class detaches the handle first; the delete must stay last.
    CWnd::OnNcDestroy();
    // After a failed Create the object is still the caller's.
    if (!m_bCreating)
        delete this;
}

CSize CColourPopup::MeasureBox()
{
    CClientDC dc(this);
    const qx::ScopedSelect font(dc, m_font.m_hObject);
    const CSize upper = dc.GetTextExtent(m_sDefaultText), lower = dc.GetTextExtent(m_sCustomText);
    return {std::max(upper.cx, lower.cx) + 2 * m_nEdge, std::max(upper.cy, lower.cy) + 4 * m_nEdge + 2};
}

void CColourPopup::SetWindowSize()
{
    m_nColumns = kColumns;
    m_nRows = (m_nColourCount + m_nColumns - 1) / m_nColumns;
    const CSize box = MeasureBox();
    CSize size(std::max<int>(m_nColumns * m_nCellSize + 2 * m_nEdge, box.cx), m_nRows * m_nCellSize + 2 * m_nEdge);

    const auto addBox = [&](int top) {
        size.cy += box.cy + 2 * m_nEdge;
        return CRect(CPoint(m_nEdge, top), CSize(size.cx - 2 * m_nEdge, box.cy + m_nEdge));
    };
    // The order matters: each box adds to the height, and the custom box takes its top from the
    // height reached so far. With an edge of 2, cells of 18 and a measured box height of 23, the
    // grid alone needs 94; the default box lies from 2 to 27 and makes it 121, and the custom box
    // lies from 121 to 146 and makes it 148.
    m_rcDefaultBox = IsBox(kDefaultBox) ? addBox(m_nEdge) : CRect();
    m_rcCustomBox = IsBox(kCustomBox) ? addBox(size.cy) : CRect();

    m_rcWindow = CRect(CWindowRect(this).TopLeft(), size);
    KeepOnScreen();
    MoveWindow(m_rcWindow);
}

void CColourPopup::KeepOnScreen()
{
    const int farthestLeft = ::GetSystemMetrics(SM_CXSCREEN) - m_rcWindow.Width();
    // The left limit is applied last, so a popup wider than the screen starts at 0. On a screen
    // 1920 wide, one of 148 asked for at 1900 moves to 1772.
    m_rcWindow.MoveToX(std::max(std::min<int>(m_rcWindow.left, farthestLeft), 0));
    // The popup is expected just below its owner, so this puts it above. On a screen 1080 high, a
    // popup of 121 placed at 1070 under a button of 21 moves to 928 and ends at 1049, the button's
    // top.
    if (m_rcWindow.bottom > ::GetSystemMetrics(SM_CYSCREEN))
        m_rcWindow.OffsetRect(0, -m_rcWindow.Height() - (m_pOwner ? CWindowRect(m_pOwner).Height() : 0));
}

void CColourPopup::CreateToolTips()
{
    if (!m_tooltip.Create(this))
        return;
    CRect cell;
    // Stops at the first index past the table, where GetCellRect returns FALSE; the boxes have
    // negative indexes and get no tip.
    for (int index = 0; GetCellRect(index, cell); ++index)
        m_tooltip.AddTool(this, GetColourName(index), cell, kToolId);
}

BOOL CColourPopup::PreTranslateMessage(MSG* message)
{
    m_tooltip.RelayEvent(message);
    return CWnd::PreTranslateMessage(message);
}

bool CColourPopup::IsCell(int index) const
{
    return index >= 0 && index < m_nColourCount;
}

bool CColourPopup::IsBox(int index) const
{
    return (index == kCustomBox && !m_sCustomText.IsEmpty()) || (index == kDefaultBox && !m_sDefaultText.IsEmpty());
}

int CColourPopup::GetIndex(int row, int column) const
{
    for (const int box : {kCustomBox, kDefaultBox})
        if ((row == box || column == box) && IsBox(box))
            return box;
    // The column is checked by itself, as row 0, column 8 would otherwise pass for cell 8 in the
    // next row. IsCell then rejects the free places of an unfilled last row.
    const bool inGrid = row >= 0 && row < m_nRows && column >= 0 && column < m_nColumns;
    return inGrid && IsCell(row * m_nColumns + column) ? row * m_nColumns + column : kNoCell;
}

int CColourPopup::GetRow(int index) const
{
    return IsCell(index) ? index / m_nColumns : IsBox(index) ? index : kNoCell;
}

int CColourPopup::GetColumn(int index) const
{
    return IsCell(index) ? index % m_nColumns : IsBox(index) ? index : kNoCell;
}

// A box without a text still counts as found, with an empty rectangle. Cell 19, with an edge of 2,
// cells of 18 and a default box 25 high, begins at x = 3 * 18 + 2 = 56 and y = 2 * 18 + 2 + 25 =
// 63.
BOOL CColourPopup::GetCellRect(int index, RECT& rect) const
{
    if (index == kCustomBox || index == kDefaultBox)
        rect = index == kCustomBox ? m_rcCustomBox : m_rcDefaultBox;
    else if (IsCell(index))
        rect = CRect(CPoint(GetColumn(index) * m_nCellSize + m_nEdge,
                            GetRow(index) * m_nCellSize + m_nEdge + m_rcDefaultBox.Height()),
                     CSize(m_nCellSize, m_nCellSize));
    else
        return FALSE;
    return TRUE;
}

int CColourPopup::CellAt(CPoint point) const
{
    point.Offset(-m_nEdge, -m_nEdge);
    if (m_rcCustomBox.PtInRect(point))
        return kCustomBox;
    if (m_rcDefaultBox.PtInRect(point))
        return kDefaultBox;
    point.y -= m_rcDefaultBox.Height();
    // Negative offsets are turned away before the division, which rounds toward zero and would put
    // -1 in row or column 0. With an edge of 2, cells of 18 and a default box 25 high, the client
    // point (60, 70) gives column 58 / 18 = 3 and row 43 / 18 = 2, cell 19.
    return point.x < 0 || point.y < 0 ? kNoCell : GetIndex(point.y / m_nCellSize, point.x / m_nCellSize);
}

void CColourPopup::FindCellFromColour(COLORREF colour)
{
    m_nInitialSel = kDefaultBox;
    if (colour == CLR_DEFAULT && IsBox(kDefaultBox))
        return;
    for (m_nInitialSel = 0; IsCell(m_nInitialSel); ++m_nInitialSel)
        if (GetColour(m_nInitialSel) == colour)
            return;
    m_nInitialSel = IsBox(kCustomBox) ? kCustomBox : kNoCell;
}

void CColourPopup::OnPaint()
{
    CPaintDC dc(this);
    DrawCell(&dc, kDefaultBox);
    for (int index = 0; index < m_nColourCount; ++index)
        DrawCell(&dc, index);
    DrawCell(&dc, kCustomBox);
    dc.DrawEdge(CClientRect(this), EDGE_RAISED, BF_RECT);
}

void CColourPopup::DrawCell(CDC* dc, int index)
{
    CRect rect;
    GetCellRect(index, rect);
    const CSavedDC saved(dc);
    if (IsBox(index))
        DrawBox(*dc, index, rect);
    else if (IsCell(index))
        DrawColour(*dc, index, rect);
}

void CColourPopup::DrawFace(CDC& dc, int index, CRect rect, int initialColour) const
{
    // Being hot outranks being the initial selection, so the sunken look gives way while that cell
    // is hot and returns afterwards.
    const bool hot = index == m_nHotSel;
    const bool initial = index == m_nInitialSel && !hot;
    dc.FillSolidRect(rect, ::GetSysColor(initial ? initialColour : COLOR_BTNFACE));
    if (hot || initial)
        dc.DrawEdge(rect, hot ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
}

void CColourPopup::DrawBox(CDC& dc, int index, CRect rect) const
{
    const int inset = 2 * m_nEdge;
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (index == kCustomBox)
    {
        dc.FillSolidRect(rect.left + inset, rect.top, rect.Width() - 2 * inset, 1, shadow);
        dc.FillSolidRect(rect.left + inset, rect.top + 1, rect.Width() - 2 * inset, 1,
                         ::GetSysColor(COLOR_BTNHIGHLIGHT));
        rect.top += inset;
    }
    rect.DeflateRect(1, 1);
    DrawFace(dc, index, rect, COLOR_3DLIGHT);
    if (index == kDefaultBox)
    {
        CRect frame = rect;
        frame.DeflateRect(inset, inset);
        dc.Draw3dRect(frame, shadow, shadow);
    }

    dc.SelectObject(m_font.m_hObject);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(index == kCustomBox ? m_sCustomText : m_sDefaultText, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CColourPopup::DrawColour(CDC& dc, int index, CRect rect) const
{
    // Only palette devices need this: PALETTERGB below picks its match from the realised palette.
    if (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE)
    {
        dc.SelectPalette(&m_palette, FALSE);
        dc.RealizePalette();
    }
    DrawFace(dc, index, rect, COLOR_BTNHIGHLIGHT);
    rect.DeflateRect(m_nEdge + 1, m_nEdge + 1);
    const COLORREF colour = GetColour(index);
    const CBrush brush(PALETTERGB(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    dc.FillRect(rect, &brush);
    dc.Draw3dRect(rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
}

void CColourPopup::ChangeSelection(int index)
{
    if (index >= m_nColourCount)
        index = kCustomBox;
    // kNoCell ends here, so the last hot cell stays hot while the pointer is over no cell.
    if (!IsCell(index) && !IsBox(index))
        return;

    {
        CClientDC dc(this);
        // The exchange stores the new index first, so the old cell is drawn without the hot look.
        // The DC is released at the end of the block, before the owner's handler can destroy the
        // window.
        DrawCell(&dc, std::exchange(m_nHotSel, index));
        DrawCell(&dc, index);
    }
    // The custom box has no colour until the dialog is answered; hovering it announces the initial
    // colour and leaves m_crChosen alone.
    if (index != kCustomBox)
        m_crChosen = index == kDefaultBox ? CLR_DEFAULT : GetColour(index);
    ::SendMessageA(m_hWndOwner, kColourChangedMessage, index == kCustomBox ? m_crInitial : m_crChosen, 0);
}

void CColourPopup::EndSelection(int message)
{
    // The colour dialog runs a message loop, in which a switch to another application would come
    // here again; the flag keeps that from sending a second ending message.
    if (std::exchange(m_bEnding, true))
        return;
    ::ReleaseCapture();

    // The colour dialog's loop and the owner's handler may each destroy the window, and this object with it.
    const HWND self = m_hWnd, owner = m_hWndOwner;
    const bool custom = m_nHotSel == kCustomBox;
    COLORREF colour = message == kColourCancelledMessage || custom ? m_crInitial : m_crChosen;
    if (message == kColourChosenMessage && custom && !AskForColour(self, colour))
        message = kColourCancelledMessage;
    if (::IsWindow(self))
        m_crChosen = colour;
    ::SendMessageA(owner, message, colour, 0);
    ::DestroyWindow(self);
}

void CColourPopup::OnMouseMove(UINT, CPoint point)
{
    Default();
    const int index = CellAt(point);
    if (index != m_nHotSel && !m_bEnding)
        ChangeSelection(index);
}

void CColourPopup::OnLButtonUp(UINT, CPoint point)
{
    Default();
    ClientToScreen(&point);
    // m_rcWindow is in screen coordinates, hence the conversion. A release inside takes the last
    // hot selection, which need not be under the pointer; with nothing hot yet it is the initial
    // colour.
    EndSelection(m_rcWindow.PtInRect(point) ? kColourChosenMessage : kColourCancelledMessage);
}

int CColourPopup::CellAfterKey(UINT key) const
{
    if (m_nHotSel == kNoCell)
        return m_nInitialSel == kNoCell ? 0 : m_nInitialSel;

    const bool forwards = key == VK_DOWN || key == VK_RIGHT;
    const int step = (key == VK_DOWN || key == VK_UP ? m_nColumns : 1) * (forwards ? 1 : -1);
    // Down from cell 3 goes to 11, and Right from 7 to 8 in the next row. The hot index must be a
    // cell too: the custom box, -2, plus 8 would otherwise land on cell 6.
    if (IsCell(m_nHotSel) && IsCell(m_nHotSel + step))
        return m_nHotSel + step;

    // Grid, custom box and default box form a ring.
    const int nearBox = forwards ? kCustomBox : kDefaultBox, farBox = forwards ? kDefaultBox : kCustomBox;
    if (IsCell(m_nHotSel) && IsBox(nearBox))
        return nearBox;
    if (m_nHotSel != farBox && IsBox(farBox))
        return farBox;
    // Reached from the grid when there is no box, or from a box with no other beyond it. Forwards
    // enters at cell 0 and backwards at 39, whatever column was left.
    return forwards ? 0 : m_nColourCount - 1;
}

void CColourPopup::OnKeyDown(UINT key, UINT, UINT)
{
    switch (key)
    {
    case VK_ESCAPE:
        return EndSelection(kColourCancelledMessage);
    case VK_RETURN:
    case VK_SPACE:
        return EndSelection(kColourChosenMessage);
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return ChangeSelection(CellAfterKey(key));
    default:
        Default();
    }
}

void CColourPopup::OnKillFocus(CWnd* next)
{
    CWnd::OnKillFocus(next);
    ::ReleaseCapture();
}

void CColourPopup::OnActivateApp(BOOL active, DWORD thread)
{
    CWnd::OnActivateApp(active, thread);
    if (!active && !m_bCreating)
        EndSelection(kColourCancelledMessage);
}

BOOL CColourPopup::OnQueryNewPalette()
{
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CColourPopup::OnPaletteChanged(CWnd* changer)
{
    CWnd::OnPaletteChanged(changer);
    // Painting realises the palette and can itself cause this message; repainting for it would go
    // round without end.
    if (changer != this)
        Invalidate();
}
