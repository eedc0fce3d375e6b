#pragma once

#include <quillex/windows/skin/SkinDialogItem.h>

#include <afxcmn.h>

#include <map>
#include <set>

// A dialog without a frame, whose whole look comes from the pictures and items of a skin (see docs/skins.md).
//
// A host derives from it, fills m_mapNameIds if its skins use names, calls LoadFromXML and runs the dialog as usual.
// The skin gives four faces, one for each state; an item shows the face of its state within its rectangle. Everything
// happens on the window's thread.
class QUILLEX_API CSkinDialog : public CDialog
{
    DECLARE_DYNAMIC(CSkinDialog)
public:
    // A button that was added at run time, with a picture for each face.
    struct ButtonRecord
    {
        int id;
        std::vector<CDib> pictures;
        CRect rect;
    };

    static constexpr int kNoItem = -1;
    // The ids under which LoadFromXML keeps the skin's own pictures.
    static constexpr int kBackgroundId = 0, kAlternateId = 1, kAlphaId = 20;
    static constexpr int kUnknownName = -777777;
    static constexpr int kHintKinds = 3, kHintLinks = 3;

    explicit CSkinDialog(int templateId, CWnd* parent = nullptr);
    ~CSkinDialog() override;

    // Makes the faces and the shape for the present client size, and moves the items.
    virtual void CreateResizedStates();
    // These two may destroy the dialog.
    virtual void ButtonClicked(int id);
    virtual void SliderPositionChanged(int id, double value);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;

    // Loading

    // Adds the root's child of that name, or its first, to what is loaded already. False only when there is no such
    // child. Throws as CSkinDialogItem::LoadFromXML does.
    bool LoadFromXML(_tagXMLNode* root, const char* folder, const char* name = nullptr);
    // The reference is a registered name, for a "PNG" resource of the host, or else a file in the folder. The colour
    // picture gets 24 bits.
    bool SmartLoadDib(CDib* colour, CDib* alpha, const CString& reference, CString folder);
    bool HasNameID(CString name) const;
    int GetNameID(CString name) const;

    // Items

    bool HasItem(int id) const { return m_items.contains(id); }
    bool IsValidItem(int id) const { return HasItem(id); }
    // The one with the lowest id. For input, items that are disabled or have m_bNoInput do not count.
    int GetItemFromPoint(CPoint point, bool forInput) const;
    // The resting state. An unknown id gets an empty item.
    int GetItemState(int id);
    void SetItemState(int id, int state);
    void DisableItem(int id, int disable);
    bool IsButtonChecked(int id) const;
    // The checked member of this item's radio group, or else the id itself.
    int SkinGetCheckedRadioButton(int id) const;
    void SkinSetCheckButton(int id, bool check);
    // Puts the items that the pointer has left back to their resting states.
    void CheckActivatedItems(CPoint point);

    // Gives -1, or the index of the record that has this id already. A rectangle whose right and bottom are 0 takes
    // the size of the first picture. Both operations show once the faces are rebuilt, as by CreateBackground(true).
    int AddButton(int id, const std::vector<CDib>& pictures, CRect rect);
    void RemoveButton(int id);

    // Painting

    // Ties the items to this dialog, and makes the tooltip control.
    void Init();
    void UpdateTooltips();
    // Paints the whole back buffer; with recreate, from new faces.
    void CreateBackground(bool recreate);
    void UpdateBackground(CRect rect);
    // Also on the screen.
    void RefreshRect(CRect rect);
    using CDialog::InvalidateRect;

    // Shape and size

    // Fills the target, which has its size already, by the resize bands. Without bands it becomes a copy instead.
    void ScaleDib(CDib* source, CDib* target, bool stretchBands, bool moveItems, CDib* alternate);
    void RepositionControls();
    // Shows the alternate face in the item's area, or the usual one again.
    void SetAlternateBackground(int id, bool on);
    void UpdateTransparency();
    void GetMinMaxInfo(MINMAXINFO* info);
    void PaintSizingRect(CDC* dc);

    // Hints

    // Frames the target, shows the hint picture of that kind beside it, and gives the index of the link that the user
    // clicks. Link 1 is dead for kind 1, and link 2 for kind 2. Meanwhile the dialog's other messages are dropped, and
    // those of other windows wait. Gives -1 when no link can be clicked, or the window or the thread's loop ends first.
    int ShowCBT(int kind, const char* text, CRect target, CFont* font);
    // The hand or the arrow, for every window of the dialog's class.
    void SetLinkCursor(bool on);

    CDib m_dibBack;
    CDib m_dibFaces[CSkinDialogItem::kStateCount];
    CDib m_dibShape;
    std::map<int, CSkinDialogItem> m_items;
    int m_nBackgroundItem = kNoItem;
    std::vector<CRect> m_arrVertBands;
    std::vector<CRect> m_arrHorzBands;
    int m_nHotItem = kNoItem;
    // A button is held down, or a thumb is dragged.
    bool m_bPressed = false;
    // The window is being moved or sized.
    bool m_bSizing = false;
    CRect m_rcSizing;
    // Owned.
    CToolTipCtrl* m_pToolTip = nullptr;
    std::vector<int> m_arrAlternateIds;
    int m_nAlternateItem = kNoItem;

    // Set by the host. The rectangles count from the corner of the hint picture.
    CDib m_dibHints[kHintKinds];
    CRect m_rcHintLinks[kHintLinks];
    CRect m_rcHintText;
    double m_dHintTransparency = 0.1;
    COLORREF m_crHintFrame = RGB(255, 0, 0);
    COLORREF m_crHintText = RGB(0, 0, 0);

    bool m_bHintShown = false;
    int m_nHintKind = 0;
    CRect m_rcHint;
    int m_nHintResult = 0;
    // Owned.
    HCURSOR m_hLinkCursor = nullptr;
    bool m_bLinkCursorShown = false;

    // Filled by the host: the names of item ids and of picture resources.
    std::map<CString, int> m_mapNameIds;
    bool m_bAlphaShape = false;
    int m_nAlphaItem = kNoItem;
    DWORD m_dwLastPaint = 0;
    DWORD m_dwLastBackground = 0;
    UINT_PTR m_nTimerId = 0;
    // The buttons and check boxes that the pointer has entered.
    std::set<int> m_setActivated;
    bool m_bMouseDown = false;
    bool m_bInitialized = false;
    // Set by the host before creation: a plain dialog, without the skin.
    bool m_bStandardLook = false;
    // Set by the host: repaint once a second while idle.
    bool m_bPeriodicRefresh = false;
    std::vector<ButtonRecord> m_arrButtons;
    // Set by the host: size grips do not resize.
    bool m_bNoSizeGrip = false;
    // Set by the host: the bare face moves the window.
    bool m_bDragAnywhere = false;

protected:
    void DoDataExchange(CDataExchange* exchange) override;

    // Null for an unknown id.
    CSkinDialogItem* FindItem(int id);
    // Of the item's first picture; 0 by 0 without one.
    CSize PictureSize(int id) const;
    // Resizes the window when that size is outside its limits, and says so.
    bool EnforceSizeLimits(CSize size);

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnMouseLeave(WPARAM w, LPARAM l);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnNcCalcSize(BOOL calculateValidRects, NCCALCSIZE_PARAMS* parameters);
    void OnNcPaint();
    LRESULT OnNcHitTest(CPoint point);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnSize(UINT type, int width, int height);
    LRESULT OnEnterSizeMove(WPARAM w, LPARAM l);
    LRESULT OnExitSizeMove(WPARAM w, LPARAM l);

    DECLARE_MESSAGE_MAP()

private:
    void PaintBackBuffer(CDC* dc);
    void RebuildWhileSizing();
    void PaintAddedButtons();

    void TrackPointer(CPoint point);
    void EnterItem(int id);
    void ShowState(CSkinDialogItem& item, int state);
    void PressItem(CPoint point);
    void PressCheckBox(int id, CSkinDialogItem& box);
    void ReleaseItem(CPoint point);

    int HintLinkAt(CPoint point) const;
    void PressHint(CPoint point);
    void EndHint();
    void PaintHint(int kind, const char* text, const CRect& target, CFont* font);
};
