#pragma once

#include <platform/xml/XmlNode.h>
#include <quillex/imaging/Dib.h>

#include <vector>

class CSkinDialog;

// One area of a CSkinDialog: a button, a slider, a label ... The dialog owns its items. A copy has the same
// description, and renders its label anew.
class QUILLEX_API CSkinDialogItem
{
public:
    enum Type
    {
        kNoType = -1,
        kBackground,
        kButton,
        kCheckBox,
        kSlider,
        kSizeGrip,
        kCaption,
        kUser,
        kControl,
        kAlternateBackground,
        kLabel
    };

    // Each is also the index of the face that shows it.
    enum State
    {
        kNormal,
        kHigh,
        kSelected,
        kDisabled,
        kStateCount
    };

    // The places of a slider's pictures in m_dibStates.
    static constexpr int kThumbColour = 0, kThumbAlpha = 1;
    // In m_nAlign, beside TA_LEFT, TA_RIGHT or TA_CENTER, and in place of TA_TOP or TA_BOTTOM.
    static constexpr int kAlignMiddle = 24;
    static constexpr COLORREF kKeepColour = 0xFFFFFFFF;

    CSkinDialogItem();
    CSkinDialogItem(const CSkinDialogItem& other);
    CSkinDialogItem& operator=(const CSkinDialogItem& other);
    ~CSkinDialogItem();

    // Makes the item as it was after construction.
    void Clear();
    void FreeStates();
    void WriteToTrace() {}

    // From an "item" element; false when its rectangle has not four parts. An expression that EXParser rejects is
    // thrown as a std::pair<std::string, int> of the error's text and number.
    bool LoadFromXML(_tagXMLNode* node, const char* folder, double scale);
    // As the dialog's; an item without a dialog knows only files.
    bool SmartLoadDib(CDib* colour, CDib* alpha, const CString& reference, CString folder);

    // The id is this item's own.
    void ProcessClick(int id);
    void ProcessSliderClick(CPoint point, int id);
    void ProcessSliderMove(CPoint point, int id) { ProcessSliderClick(point, id); }

    // These repaint the item, and notify nobody. A value outside 0 to 1 is kept, and drawn at the nearer end.
    void SetSliderValue(double value);
    void SetText(const char* text, COLORREF colour = kKeepColour);

    // Into the dialog's back buffer.
    void PaintSlider();
    void PaintText();

    int m_nType = kNoType;
    // As the skin has it, and as it is at the window's present size.
    CRect m_rcSkin;
    CRect m_rect;
    CDib m_dibStates[kStateCount];
    CString m_strTooltip;
    // The state that is shown, and the one that the item returns to when the pointer leaves.
    int m_nState = kNormal;
    int m_nCheck = kNormal;
    double m_dValue = 0;

    CString m_strText;
    COLORREF m_crText = 0;
    // Made from m_logFont when it is first needed.
    CFont m_font;
    LOGFONTA m_logFont{};
    // The rendered label, and the text that it shows.
    CDib m_dibTextMask;
    CDib m_dibTextColour;
    CString m_strPaintedText;

    CSkinDialog* m_pDialog = nullptr;
    // Set by the host: the child window that follows a control item. It stays the host's.
    CWnd* m_pControl = nullptr;
    // Set by the host: the pointer passes over the item.
    bool m_bNoInput = false;
    bool m_bInverted = false;
    int m_nAlign = TA_LEFT | TA_TOP;
    bool m_bMagneticMiddle = false;
    double m_dMagneticValue = 0.5;
    bool m_bVertical = false;
    // The item's element, for attributes of the host's own.
    _tagXMLNode m_xmlNode;
    // Set by the host: the ids of a check box's radio group, with its own.
    std::vector<int> m_arrRadioGroup;

private:
    void ForgetRenderedText();
    void RenderText();
    void Refresh();
};
