#pragma once

#include <quillex/controls/ve/ButtonVE_Base.h>

// A VE button on an owner-drawn system button, which handles presses and notifies the parent. An owner other than the
// parent hears of mouse clicks as well.
class QUILLEX_API CButtonVE : public CButtonVE_Base<CButton>
{
    DECLARE_DYNAMIC(CButtonVE)
public:
    CButtonVE();
    ~CButtonVE() override;

    void DrawItem(DRAWITEMSTRUCT* item) override;
    void PreSubclassWindow() override;

protected:
    HFONT GetTextFont() const override;

    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKillFocus(CWnd* next);

    DECLARE_MESSAGE_MAP()
};
