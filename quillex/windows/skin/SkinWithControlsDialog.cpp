/*
 * Fits a skinned dialog and the ordinary controls on it to one size. On creation the window takes
 * the size of the background picture or, where the skin has bands, of a larger template. On
 * initialisation the controls are moved, and below a scale of 0.99 they, their fonts, the item
 * rectangles, the pictures and the bands shrink by the same factor, so that they still match.
 * While painting, controls other than edits and list boxes get a brush in the colour of the face
 * beneath them.
 */
#include "SkinWithControlsDialog.h"

#include <quillex/imaging/DCHelpers.h>
#include <quillex/windows/XmlValues.h>

#include <cstddef>
#include <mutex>

using namespace qx;

namespace
{

bool Shrinks(double scale)
{
    return scale < 0.99;
}

// Nothing tells when a foreign window is done with its font, so each description is made once and kept.
HFONT SharedFont(const LOGFONTA& description)
{
    static std::mutex guard;
    static std::map<std::string, UniqueGdi<HFONT>> fonts;

    // Only the bytes before the face name serve as a raw key. The name follows as text, because
    // whatever lies behind its terminator would make equal fonts differ.
    const std::string numbers(reinterpret_cast<const char*>(&description), offsetof(LOGFONTA, lfFaceName));
    const std::lock_guard lock(guard);
    UniqueGdi<HFONT>& font = fonts[numbers + description.lfFaceName];
    if (!font)
        font.Reset(::CreateFontIndirectA(&description));
    return font.Get();
}

void ShrinkFont(CWnd& control, double scale)
{
    LOGFONTA description{};
    if (const CFont* const font = control.GetFont(); !font || !font->GetLogFont(&description))
        return;
    description.lfHeight = Scaled(description.lfHeight, scale);
    control.SendMessage(WM_SETFONT, WPARAM(SharedFont(description)), TRUE);
}

void PlaceControls(const CWnd& parent, CPoint offset, double scale)
{
    for (CWnd* control = parent.GetWindow(GW_CHILD); control; control = control->GetWindow(GW_HWNDNEXT))
    {
        // The offset is added before scaling and so shrinks too: at 0.5, a control at 100 with an
        // offset of 10 lands at 55.
        CRect rect = CWindowRect(control) + offset;
        parent.ScreenToClient(rect);
        if (Shrinks(scale))
        {
            control->MoveWindow(Scaled(rect, scale));
            ShrinkFont(*control, scale);
        }
        else
            control->SetWindowPos(&CWnd::wndTop, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// With bands, a picture of 300 and a template of 400 give 400; without them the picture cannot
// stretch, and the result is 300.
int InitialExtent(int picture, int fromTemplate, const std::vector<CRect>& bands)
{
    return bands.empty() ? picture : std::max(picture, fromTemplate);
}

} // namespace

IMPLEMENT_DYNAMIC(CSkinWithControlsDialog, CSkinDialog)

BEGIN_MESSAGE_MAP(CSkinWithControlsDialog, CSkinDialog)
    ON_WM_CREATE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSkinWithControlsDialog::CSkinWithControlsDialog(int templateId, CWnd* parent) : CSkinDialog(templateId, parent) {}

CSkinWithControlsDialog::~CSkinWithControlsDialog()
{
    for (const auto& [id, brush] : m_mapBrushes)
        delete brush;
}

int CSkinWithControlsDialog::OnCreate(CREATESTRUCTA* creation)
{
    const CSize picture = PictureSize(kBackgroundId);
    if (!m_bStandardLook)
        SetWindowPos(&CWnd::wndTop, 0, 0, InitialExtent(picture.cx, creation->cx, m_arrHorzBands),
                     InitialExtent(picture.cy, creation->cy, m_arrVertBands),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return CSkinDialog::OnCreate(creation) == -1 ? -1 : 0;
}

BOOL CSkinWithControlsDialog::OnInitDialog()
{
    PlaceControls(*this, m_ptControlOffset, m_dScale);
    if (Shrinks(m_dScale))
        ShrinkSkin();
    // Comes last, so that the base class starts from a skin that is already shrunk.
    CSkinDialog::OnInitDialog();
    return TRUE;
}

void CSkinWithControlsDialog::ShrinkSkin()
{
    for (auto& [id, item] : m_items)
    {
        item.m_rcSkin = Scaled(item.m_rcSkin, m_dScale);
        for (CDib& picture : item.m_dibStates)
            if (picture.GetBits())
                picture.Resize(Scaled(picture.GetWidth(), m_dScale), Scaled(picture.GetHeight(), m_dScale));
    }
    for (std::vector<CRect>* const bands : {&m_arrVertBands, &m_arrHorzBands})
        for (CRect& band : *bands)
            band = Scaled(band, m_dScale);

    // The window was made for the whole skin.
    if (!m_bStandardLook)
        EnforceSizeLimits(CClientRect(this).Size());
}

void CSkinWithControlsDialog::ResizeDialogControls(CWnd* window, double scale)
{
    if (window->GetSafeHwnd())
        PlaceControls(*window, CPoint(), scale);
}

HBRUSH CSkinWithControlsDialog::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    const HBRUSH usual = CSkinDialog::OnCtlColor(dc, control, kind);
    if (m_bStandardLook || kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX)
        return usual;

    // Lets the brush show behind the text instead of the DC's background colour.
    dc->SetBkMode(TRANSPARENT);
    // The colour is picked once, from the pixel under the control's top left corner, and a later
    // move does not change it. The system does not free the brush, so the destructor does.
    CBrush*& brush = m_mapBrushes[control->GetDlgCtrlID()];
    if (!brush)
    {
        CPoint corner = CWindowRect(control).TopLeft();
        ScreenToClient(&corner);
        brush = new CBrush(m_dibFaces[CSkinDialogItem::kNormal].GetPixel(corner.x, corner.y));
    }
    return *brush;
}
