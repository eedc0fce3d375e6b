#pragma once

#include <quillex/imaging/Dib.h>

#include <afxcmn.h>

// A progress bar that paints itself, shaded and with its percentage in the middle. It takes the messages of the
// standard bar. Set the colours before it is first painted.
class QUILLEX_API CBitmapProgressCtrl : public CProgressCtrl
{
public:
    CBitmapProgressCtrl();
    ~CBitmapProgressCtrl() override;

    COLORREF m_crBar = RGB(0, 0, 128);
    COLORREF m_crBackground = RGB(0, 0, 64);
    // A click sets a position of 0 to 100, whatever the range, and sends the parent a WM_COMMAND.
    bool m_bClickToPosition = false;
    bool m_bShowPercentage = true;
    bool m_bFrame = false;

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void BuildPictures(CSize size);

    CDib m_filledPart;
    CDib m_emptyPart;
};
