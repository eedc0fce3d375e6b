// The common controls.
#pragma once

#include <afxwin.h>

// Owns its list, unless FromHandle made it as a temporary.
class AFX_API CImageList : public CObject
{
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;

    static CImageList* FromHandle(HIMAGELIST list);
    operator HIMAGELIST() const { return m_hImageList; }
    // May be called on a null pointer.
    HIMAGELIST GetSafeHandle() const;

    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    // ImageList_Create gives null on failure, and that null goes to Attach, whose result is the
    // answer.
    BOOL Create(int width, int height, UINT flags, int initial, int grow)
    {
        return Attach(::ImageList_Create(width, height, flags, initial, grow));
    }
    // Without a list the && stops before Detach and the result is FALSE. Detach makes the object
    // let go of the handle first, so the destructor does not destroy the list again.
    BOOL DeleteImageList() { return m_hImageList && ::ImageList_Destroy(Detach()); }

    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ::ImageList_GetImageInfo(m_hImageList, index, info); }
    // The image must not be null, but the mask may be. The bitmap's width decides how many images
    // are added: 64 pixels in a list of 16-pixel images give four, and the result is the index of
    // the first, or -1. The list copies the pixels, so the caller keeps its bitmaps.
    int Add(CBitmap* image, CBitmap* mask)
    {
        return ::ImageList_Add(m_hImageList, *image, HBITMAP(mask->GetSafeHandle()));
    }
    // Pixels of this colour become transparent. Pass a real COLORREF such as RGB(0, 0, 0): a bare
    // 0 would fit the bitmap overload equally well and not compile.
    int Add(CBitmap* image, COLORREF mask) { return ::ImageList_AddMasked(m_hImageList, *image, mask); }
    int Add(HICON icon) { return ::ImageList_AddIcon(m_hImageList, icon); }
    // Later images move down: after Remove(1) the former image 2 is image 1, so stored indices
    // must follow. An index of -1 removes them all.
    BOOL Remove(int index) { return ::ImageList_Remove(m_hImageList, index); }
    // Makes a new icon, which the caller must destroy.
    HICON ExtractIcon(int index) { return ::ImageList_GetIcon(m_hImageList, index, ILD_NORMAL); }
    COLORREF SetBkColor(COLORREF colour) { return ::ImageList_SetBkColor(m_hImageList, colour); }
    BOOL Draw(CDC* dc, int index, POINT at, UINT style)
    {
        return ::ImageList_Draw(m_hImageList, index, *dc, at.x, at.y, style);
    }

    HIMAGELIST m_hImageList = nullptr;
};

class AFX_API CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Going through the 32-bit message keeps the sign of negative limits.
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, lower, upper); }
    void GetRange(int& lower, int& upper) const;
    int GetPos() const { return SendMessage(PBM_GETPOS); }
    int SetPos(int position) { return SendMessage(PBM_SETPOS, position); }
    int OffsetPos(int distance) { return SendMessage(PBM_DELTAPOS, distance); }
    int SetStep(int step) { return SendMessage(PBM_SETSTEP, step); }
    // Returns the position before the step. A step past the upper limit starts again from the
    // lower one.
    int StepIt() { return SendMessage(PBM_STEPIT); }
};

class AFX_API CSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetRangeMin() const { return SendMessage(TBM_GETRANGEMIN); }
    int GetRangeMax() const { return SendMessage(TBM_GETRANGEMAX); }
    void GetRange(int& lowest, int& highest) const;
    void SetRange(int lowest, int highest, BOOL redraw = FALSE);
    int GetPos() const { return SendMessage(TBM_GETPOS); }
    // TRUE asks for a redraw; without it the thumb would stay where it was drawn.
    void SetPos(int position) { SendMessage(TBM_SETPOS, TRUE, position); }
    void GetThumbRect(RECT* rect) const { SendMessage(TBM_GETTHUMBRECT, 0, LPARAM(rect)); }
};

class AFX_API CTabCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetItemCount() const { return SendMessage(TCM_GETITEMCOUNT); }
    LONG InsertItem(int index, const TCITEMA* item) { return SendMessage(TCM_INSERTITEMA, index, LPARAM(item)); }
    LONG InsertItem(int index, const char* text);
    // The caller sets the item's mask first, and for text also a buffer and its size. The control
    // may point pszText at its own text instead of filling the buffer, so read the text through
    // pszText.
    BOOL GetItem(int index, TCITEMA* item) const { return SendMessage(TCM_GETITEMA, index, LPARAM(item)); }
    BOOL DeleteItem(int index) { return SendMessage(TCM_DELETEITEM, index); }
    BOOL GetItemRect(int index, RECT* rect) const { return SendMessage(TCM_GETITEMRECT, index, LPARAM(rect)); }
    int GetCurSel() const { return SendMessage(TCM_GETCURSEL); }
    // Sends the parent no TCN_SELCHANGE, so the caller has to switch the visible page itself.
    // Returns the previous tab, or -1.
    int SetCurSel(int index) { return SendMessage(TCM_SETCURSEL, index); }
    // Changes the rectangle in place: TRUE turns a display area into the window rectangle it
    // needs, FALSE does the reverse.
    void AdjustRect(BOOL larger, RECT* rect) { SendMessage(TCM_ADJUSTRECT, larger, LPARAM(rect)); }
};

// A tool is a whole window (id 0), or a rectangle of one with an id of its own.
class AFX_API CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* parent, DWORD style = 0);

    // With the default text the control asks for the tip by a notification when it is about to
    // show it. Window and id together name the tool in the later calls.
    BOOL AddTool(CWnd* window, const char* text = LPSTR_TEXTCALLBACKA, const RECT* rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* window, UINT_PTR id = 0);
    void UpdateTipText(const char* text, CWnd* window, UINT_PTR id = 0);
    void SetToolRect(CWnd* window, UINT_PTR id, const RECT* rect);
    void GetText(CString& text, CWnd* window, UINT_PTR id = 0) const;
    int GetToolCount() const { return SendMessage(TTM_GETTOOLCOUNT); }

    void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
    void RelayEvent(MSG* message) { SendMessage(TTM_RELAYEVENT, 0, LPARAM(message)); }
    void SetDelayTime(DWORD which, int milliseconds) { SendMessage(TTM_SETDELAYTIME, which, milliseconds); }
    // Setting a width also lets a tip have several lines; -1 removes the limit.
    int SetMaxTipWidth(int width) { return SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
    void Pop() { SendMessage(TTM_POP); }
    void Update() { SendMessage(TTM_UPDATE); }
};

#include <afxlist_.h>
