/*
 * Carries encoder settings between a BE_CONFIG and the controls of a dialog. The caller fills
 * m_config before DoModal and reads it afterwards. DoDataExchange attaches the controls and then
 * calls ShowSettings when the dialog opens, or TakeSettings when it is confirmed. The bit rate
 * slider and the combo boxes hold positions in the tables below, not the values themselves.
 */
#include <quillex/audio/MP3SettingsDialog.h>

#include <quillex/resources/resource.h>

#include <algorithm>
#include <span>

namespace Brenmoor_MP3SettingsDialog
{

namespace
{

struct Choice
{
    const char* text;
    int value;
};

constexpr DWORD kBitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kLastBitRate = std::size(kBitRates) - 1;
constexpr int kWorstVbrQuality = 9;

constexpr Choice kModes[] = {
    {"Stereo", BE_MP3_MODE_STEREO}, {"Joint Stereo", BE_MP3_MODE_JSTEREO}, {"Dual Channel", BE_MP3_MODE_DUALCHANNEL}};
constexpr int kDefaultModeItem = 0;

// Hosts have stored these values.
constexpr Choice kQualities[] = {{"High", 9}, {"Normal", 5}, {"Low", 2}};
constexpr int kDefaultQualityItem = 1;

// Items are added in table order, because ChosenValue uses the item number as the table index. A
// combo box that sorts its items would break this.
void ShowChoices(CComboBox& combo, std::span<const Choice> choices, int value, int defaultItem)
{
    combo.ResetContent();
    for (const Choice& choice : choices)
        combo.AddString(choice.text);
    // A value outside the table shows the default item, and OK then stores that item's value.
    // InitBEConfig leaves nQuality at 0, for example, so "Normal" is shown and 5 is stored.
    const auto match = std::ranges::find(choices, value, &Choice::value);
    combo.SetCurSel(match == choices.end() ? defaultItem : match - choices.begin());
}

int ChosenValue(const CComboBox& combo, std::span<const Choice> choices, int defaultItem)
{
    // Without a selection GetCurSel gives -1, which becomes a huge size_t and so falls back to the
    // default.
    const size_t item = combo.GetCurSel();
    return choices[item < choices.size() ? item : defaultItem].value;
}

DWORD ChosenBitRate(const CSliderCtrl& slider)
{
    return kBitRates[std::clamp(slider.GetPos(), 0, kLastBitRate)];
}

} // namespace

BEGIN_MESSAGE_MAP(CMP3SettingsDialog, CDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CMP3SettingsDialog::CMP3SettingsDialog(CWnd* parent) : CDialog(IDD_MP3_SETTINGS, parent) {}

CMP3SettingsDialog::~CMP3SettingsDialog() = default;

BOOL CMP3SettingsDialog::OnInitDialog()
{
    // The base class runs DoDataExchange from here, which fills the controls from m_config.
    CDialog::OnInitDialog();
    return TRUE;
}

void CMP3SettingsDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_MP3_CBR_SLIDER, m_cbrSlider);
    DDX_Control(exchange, IDC_MP3_VBR_SLIDER, m_vbrSlider);
    DDX_Control(exchange, IDC_MP3_MODE, m_modeCombo);
    DDX_Control(exchange, IDC_MP3_QUALITY, m_qualityCombo);
    if (exchange->m_bSaveAndValidate)
        TakeSettings();
    else
        ShowSettings();
}

void CMP3SettingsDialog::ShowSettings()
{
    const auto& lame = m_config.format.LHV1;
    const auto bitRate = std::ranges::find(kBitRates, DWORD{lame.dwBitrate});
    m_cbrSlider.SetRange(0, kLastBitRate);
    m_cbrSlider.SetPos(bitRate == std::end(kBitRates) ? 0 : bitRate - kBitRates);
    // Setting a slider's position from code sends no scroll message, so the label is updated by
    // hand.
    UpdateCBRValue();

    m_vbrSlider.SetRange(0, kWorstVbrQuality);
    // The slider runs against the encoder's scale, where 9 is worst: quality 5 stands at position
    // 4, and TakeSettings turns it back.
    m_vbrSlider.SetPos(kWorstVbrQuality - lame.nVBRQuality);
    UpdateVBRValue();

    CheckDlgButton(IDC_MP3_CBR, lame.bEnableVBR == FALSE);
    CheckDlgButton(IDC_MP3_VBR, lame.bEnableVBR == TRUE);
    ShowChoices(m_modeCombo, kModes, lame.nMode, kDefaultModeItem);
    ShowChoices(m_qualityCombo, kQualities, lame.nQuality, kDefaultQualityItem);
}

void CMP3SettingsDialog::TakeSettings()
{
    auto& lame = m_config.format.LHV1;
    lame.dwBitrate = ChosenBitRate(m_cbrSlider);
    lame.nVBRQuality = kWorstVbrQuality - m_vbrSlider.GetPos();
    lame.bEnableVBR = IsDlgButtonChecked(IDC_MP3_VBR) == BST_CHECKED;
    lame.nMode = ChosenValue(m_modeCombo, kModes, kDefaultModeItem);
    lame.nQuality = static_cast<WORD>(ChosenValue(m_qualityCombo, kQualities, kDefaultQualityItem));
}

void CMP3SettingsDialog::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar->GetSafeHwnd() == m_cbrSlider.m_hWnd)
        UpdateCBRValue();
    else if (bar->GetSafeHwnd() == m_vbrSlider.m_hWnd)
        UpdateVBRValue();
    CDialog::OnHScroll(code, position, bar);
}

void CMP3SettingsDialog::UpdateCBRValue()
{
    CString text;
    text.Format("%d kbps", ChosenBitRate(m_cbrSlider));
    SetDlgItemText(IDC_MP3_CBR_VALUE, text);
}

void CMP3SettingsDialog::UpdateVBRValue()
{
    CString text;
    // This is the slider's position, so quality 5 reads as "4".
    text.Format("%d", m_vbrSlider.GetPos());
    SetDlgItemText(IDC_MP3_VBR_VALUE, text);
}

} // namespace Brenmoor_MP3SettingsDialog
