#include "State.h"

#include <charconv>

namespace
{

template <class... Arguments>
[[noreturn]] void Refuse(CDataExchange* exchange, const char* format, Arguments... arguments)
{
    CString text;
    text.Format(format, arguments...);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    exchange->Fail();
}

template <class Number>
void ExchangeNumber(CDataExchange* exchange, int id, Number& value, const char* complaint)
{
    CString text = std::to_string(value).c_str();
    DDX_Text(exchange, id, text);
    if (!exchange->m_bSaveAndValidate)
        return;

    const std::string_view digits = text.Trim().View();
    Number parsed{};
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), parsed);
    if (error != std::errc{} || end != digits.end())
        Refuse(exchange, complaint);
    value = parsed;
}

void ExchangeByMessages(CDataExchange* exchange, int id, int& value, UINT get, UINT set)
{
    const HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate)
        value = ::SendMessageA(control, get, 0, 0);
    else
        ::SendMessageA(control, set, value, 0);
}

} // namespace

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    const qx::ScopedValue quiet(CurrentThreadState().exchangingWindow, m_hWnd);
    try
    {
        DoDataExchange(&exchange);
        return TRUE;
    }
    catch (CException* exception)
    {
        if (!exception->IsKindOf(RUNTIME_CLASS(CUserException)))
            exception->ReportError(MB_ICONEXCLAMATION);
        exception->Delete();
        return FALSE;
    }
}

void CWnd::DoDataExchange(CDataExchange*) {}

HWND CDataExchange::PrepareCtrl(int id)
{
    m_lastIsEdit = false;
    if (!(m_lastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id)))
        AfxThrowNotSupportedException();
    return m_lastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    PrepareCtrl(id);
    m_lastIsEdit = true;
    return m_lastControl;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_lastControl)
    {
        ::SetFocus(m_lastControl);
        if (m_lastIsEdit)
            ::SendMessageA(m_lastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    if (!control.m_hWnd && !control.SubclassWindow(exchange->PrepareCtrl(id)))
        AfxThrowNotSupportedException();
}

void DDX_Text(CDataExchange* exchange, int id, CString& value)
{
    CWnd* const control = CWnd::FromHandle(exchange->PrepareEditCtrl(id));
    CString shown;
    control->GetWindowText(shown);
    if (exchange->m_bSaveAndValidate)
        value = shown;
    else if (shown != value)
        control->SetWindowText(value);
}

void DDX_Text(CDataExchange* exchange, int id, int& value)
{
    ExchangeNumber(exchange, id, value, "Please enter an integer.");
}

void DDX_Text(CDataExchange* exchange, int id, UINT& value)
{
    ExchangeNumber(exchange, id, value, "Please enter a positive integer.");
}

void DDX_Check(CDataExchange* exchange, int id, int& value)
{
    ExchangeByMessages(exchange, id, value, BM_GETCHECK, BM_SETCHECK);
}

void DDX_Radio(CDataExchange* exchange, int id, int& value)
{
    HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    do
    {
        if (::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        {
            if (!exchange->m_bSaveAndValidate)
                ::SendMessageA(control, BM_SETCHECK, index == value, 0);
            else if (::SendMessageA(control, BM_GETCHECK, 0, 0))
                value = index;
            ++index;
        }
        control = ::GetWindow(control, GW_HWNDNEXT);
    } while (control && !(::GetWindowLongA(control, GWL_STYLE) & WS_GROUP));
}

void DDX_CBIndex(CDataExchange* exchange, int id, int& index)
{
    ExchangeByMessages(exchange, id, index, CB_GETCURSEL, CB_SETCURSEL);
}

void DDX_CBString(CDataExchange* exchange, int id, CString& value)
{
    const HWND combo = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate || ::SendMessageA(combo, CB_SELECTSTRING, -1, LPARAM(value.GetString())) == CB_ERR)
        DDX_Text(exchange, id, value);
}

void DDX_LBIndex(CDataExchange* exchange, int id, int& index)
{
    ExchangeByMessages(exchange, id, index, LB_GETCURSEL, LB_SETCURSEL);
}

void DDV_MaxChars(CDataExchange* exchange, const CString& value, int limit)
{
    if (!exchange->m_bSaveAndValidate)
        ::SendMessageA(exchange->LastControl(), EM_LIMITTEXT, limit, 0);
    else if (value.GetLength() > limit)
        Refuse(exchange, "Please enter no more than %d characters.", limit);
}

void DDV_MinMaxInt(CDataExchange* exchange, int value, int lowest, int highest)
{
    if (exchange->m_bSaveAndValidate && (value < lowest || value > highest))
        Refuse(exchange, "Please enter an integer between %d and %d.", lowest, highest);
}
