// The standard and the common controls.
#include "State.h"

#include <afxcmn.h>

namespace
{

// The longest text that a tooltip control hands back.
constexpr int kLongestTip = INFOTIPSIZE;

void GetListText(const CWnd& list, UINT lengthMessage, UINT textMessage, int index, CString& text)
{
    text.Empty();
    if (const int length = list.SendMessage(lengthMessage, index); length > 0)
        list.SendMessage(textMessage, index, LPARAM(text.GetBuffer(length)));
    text.ReleaseBuffer();
}

BOOL CreateCommonControl(CWnd& control, const char* className, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    ::InitCommonControls();
    return control.CWnd::Create(className, nullptr, style, rect, parent, id);
}

TTTOOLINFOA ToolOf(const CWnd* window, UINT_PTR id, const char* text = nullptr, const RECT* rect = nullptr)
{
    TTTOOLINFOA tool{};
    // Every version of the control takes this size.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = id ? 0 : TTF_IDISHWND;
    tool.hwnd = id ? window->GetSafeHwnd() : ::GetParent(window->GetSafeHwnd());
    tool.uId = id ? id : UINT_PTR(window->GetSafeHwnd());
    tool.lpszText = const_cast<char*>(text);
    if (rect)
        tool.rect = *rect;
    return tool;
}

LRESULT SendTool(const CToolTipCtrl& tips, UINT message, TTTOOLINFOA tool, WPARAM w = 0)
{
    return tips.SendMessage(message, w, LPARAM(&tool));
}

} // namespace

IMPLEMENT_DYNAMIC(CStatic, CWnd)

void CStatic::DrawItem(DRAWITEMSTRUCT*) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, w, l, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(l));
    return TRUE;
}

IMPLEMENT_DYNAMIC(CButton, CWnd)

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, w, l, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(l));
    return TRUE;
}

IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)

void CListBox::GetText(int index, CString& text) const
{
    GetListText(*this, LB_GETTEXTLEN, LB_GETTEXT, index, text);
}

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

void CComboBox::GetLBText(int index, CString& text) const
{
    GetListText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, text);
}

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    return HandleMap<CImageList>::Instance().FromHandle(
        list, [](CImageList& object, HIMAGELIST value) { object.m_hImageList = value; });
}

HIMAGELIST CImageList::GetSafeHandle() const
{
    return IsNull(this) ? nullptr : m_hImageList;
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    if (!list)
        return FALSE;
    if (list != m_hImageList)
        DeleteImageList();
    HandleMap<CImageList>::Instance().Set(m_hImageList = list, this);
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HandleMap<CImageList>::Instance().Remove(m_hImageList, this);
    return std::exchange(m_hImageList, nullptr);
}

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateCommonControl(*this, PROGRESS_CLASSA, style, rect, parent, id);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = SendMessage(PBM_GETRANGE, TRUE);
    upper = SendMessage(PBM_GETRANGE, FALSE);
}

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateCommonControl(*this, TRACKBAR_CLASSA, style, rect, parent, id);
}

void CSliderCtrl::GetRange(int& lowest, int& highest) const
{
    lowest = GetRangeMin();
    highest = GetRangeMax();
}

void CSliderCtrl::SetRange(int lowest, int highest, BOOL redraw)
{
    SendMessage(TBM_SETRANGEMIN, redraw, lowest);
    SendMessage(TBM_SETRANGEMAX, redraw, highest);
}

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateCommonControl(*this, WC_TABCONTROLA, style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int index, const char* text)
{
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(text);
    return InsertItem(index, &item);
}

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    ::InitCommonControls();
    return CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, parent->GetSafeHwnd(), nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, const RECT* rect, UINT_PTR id)
{
    return SendTool(*this, TTM_ADDTOOLA, ToolOf(window, id, text, rect));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id)
{
    SendTool(*this, TTM_DELTOOLA, ToolOf(window, id));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT_PTR id)
{
    SendTool(*this, TTM_UPDATETIPTEXTA, ToolOf(window, id, text));
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT_PTR id, const RECT* rect)
{
    SendTool(*this, TTM_NEWTOOLRECTA, ToolOf(window, id, nullptr, rect));
}

void CToolTipCtrl::GetText(CString& text, CWnd* window, UINT_PTR id) const
{
    text.Empty();
    SendTool(*this, TTM_GETTEXTA, ToolOf(window, id, text.GetBuffer(kLongestTip)), kLongestTip);
    text.ReleaseBuffer();
}
