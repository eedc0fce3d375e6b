#pragma once

#include <quillex/Export.h>
#include <quillex/audio/BeConfig.h>

#include <afxcmn.h>

namespace Brenmoor_MP3SettingsDialog
{

// Lets the user choose the bit rate, the stereo mode and the quality of the MP3 encoder. The controls for a variable
// bit rate are hidden, but carry its settings through. CMP3OutFile::EditParameters is the short way to show it.
class QUILLEX_API CMP3SettingsDialog : public CDialog
{
public:
    explicit CMP3SettingsDialog(CWnd* parent = nullptr);
    ~CMP3SettingsDialog() override;

    BOOL OnInitDialog() override;

    BE_CONFIG m_config{};

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void UpdateCBRValue();
    void UpdateVBRValue();

    CSliderCtrl m_cbrSlider;
    CSliderCtrl m_vbrSlider;
    CComboBox m_modeCombo;
    CComboBox m_qualityCombo;

    DECLARE_MESSAGE_MAP()

private:
    void ShowSettings();
    void TakeSettings();
};

} // namespace Brenmoor_MP3SettingsDialog
