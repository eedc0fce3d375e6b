// The hint that a guided tour lays over a skinned dialog.
#include "SkinDialog.h"

#include "WindowWatch.h"

#include <quillex/foundation/Shell.h>
#include <quillex/imaging/DibFont.h>
#include <quillex/imaging/Placement.h>
#include <quillex/windows/XmlValues.h>

#include <algorithm>

using namespace qx;

namespace
{

constexpr int kNoLink = -1;
// In pixels.
constexpr int kFrameWidth = 2;
constexpr int kGapToTarget = 12;
constexpr int kGapToEdge = 10;
// In milliseconds. A window can end without a message for the loop.
constexpr DWORD kLongestWait = 100;

bool IsLive(int link, int kind)
{
    return link == 0 || link != kind;
}

bool CanBeAnswered(const CSkinDialog& dialog, int kind)
{
    if (!dialog.m_hWnd || dialog.m_bStandardLook || kind < 0 || kind >= CSkinDialog::kHintKinds)
        return false;
    for (int link = 0; link < CSkinDialog::kHintLinks; ++link)
        if (IsLive(link, kind) && !dialog.m_rcHintLinks[link].IsRectEmpty())
            return true;
    return false;
}

CRect PlaceHint(CSize hint, const CRect& target, CSize window)
{
    const bool fitsBelow = window.cy - target.bottom - kGapToTarget > hint.cy;
    const int top = fitsBelow ? target.bottom + kGapToTarget : target.top - kGapToTarget - hint.cy;
    const int left = std::max<int>(target.CenterPoint().x - hint.cx / 2, kGapToEdge);
    return {CPoint(std::min<int>(left, window.cx - kGapToEdge - hint.cx), top), hint};
}

void WriteText(const char* text, CFont* font, COLORREF colour, const CRect& area, CDib& picture)
{
    CDib mask;
    if (area.IsRectEmpty() ||
        !Quillex::CDibFont::CreateMultilineMask(CString(text).Wide(), area.Width(), nullptr, font, &mask))
        return;
    const CDib ink = FilledPicture(24, mask.GetRect().Size(), colour);
    const CPoint corner(area.left, area.top + (area.Height() - mask.GetHeight()) / 2);
    picture.StretchCopy(&ink, mask.GetRect(), mask.GetRect() + corner, &mask);
}

// Handles or drops the window's next message, or waits for one. False once the thread has been told to quit.
bool ServeHint(HWND window)
{
    const HWND threadOnly = reinterpret_cast<HWND>(-1);
    MSG message;
    if (!::PeekMessageA(&message, window, 0, 0, PM_REMOVE) &&
        !::PeekMessageA(&message, threadOnly, WM_QUIT, WM_QUIT, PM_REMOVE | PM_QS_POSTMESSAGE))
    {
        // That last look may have marked as seen what has only just arrived.
        if (!::PeekMessageA(&message, window, 0, 0, PM_NOREMOVE))
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kLongestWait, QS_ALLINPUT);
        return true;
    }

    switch (message.message)
    {
    case WM_QUIT:
        ::PostQuitMessage(int(message.wParam));
        return false;
    case WM_PAINT:
        ::UpdateWindow(message.hwnd);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
        break;
    }
    return true;
}

} // namespace

int CSkinDialog::ShowCBT(int kind, const char* text, CRect target, CFont* font)
{
    if (!CanBeAnswered(*this, kind))
        return kNoLink;
    CDib saved = m_dibBack;
    PaintHint(kind, text, target, font);
    Invalidate(FALSE);

    m_nHintKind = kind;
    m_nHintResult = kNoLink;
    m_bHintShown = true;
    SetCapture();
    CPoint firstLink = m_rcHint.TopLeft() + m_rcHintLinks[kind == 1 ? 0 : 1].CenterPoint();
    ClientToScreen(&firstLink);
    ::SetCursorPos(firstLink.x, firstLink.y);
    SetLinkCursor(true);

    const WindowWatch watch(this);
    while (watch.IsAlive() && m_bHintShown && ServeHint(m_hWnd))
        ;
    // The object may have gone with its window.
    if (!watch.IsAlive())
        return kNoLink;

    EndHint();
    ::ReleaseCapture();
    if (saved.GetRect() == m_dibBack.GetRect())
        m_dibBack.Swap(saved);
    Invalidate(FALSE);
    return m_nHintResult;
}

void CSkinDialog::PaintHint(int kind, const char* text, const CRect& target, CFont* font)
{
    if (!target.IsRectEmpty())
        m_dibBack.DrawFrame(target.left, target.top, target.right, target.bottom, GetRValue(m_crHintFrame),
                            GetGValue(m_crHintFrame), GetBValue(m_crHintFrame), kFrameWidth);

    CDib hint;
    hint.ConvertTo24Bit(m_dibHints[kind], false);
    WriteText(text, font, m_crHintText, m_rcHintText, hint);
    m_rcHint = PlaceHint(hint.GetRect().Size(), Scaled(target, 1), m_dibBack.GetRect().Size());

    const int level = std::clamp(Scaled(MAXBYTE, 1 - m_dHintTransparency), 0, MAXBYTE);
    const CDib opacity = FilledPicture(8, m_rcHint.Size(), level);
    m_dibBack.StretchCopy(&hint, hint.GetRect(), m_rcHint, &opacity);
}

int CSkinDialog::HintLinkAt(CPoint point) const
{
    for (int link = 0; link < kHintLinks; ++link)
        if (IsLive(link, m_nHintKind) && (m_rcHintLinks[link] + m_rcHint.TopLeft()).PtInRect(point))
            return link;
    return kNoLink;
}

void CSkinDialog::PressHint(CPoint point)
{
    if (const int link = HintLinkAt(point); link != kNoLink)
    {
        m_nHintResult = link;
        EndHint();
    }
}

void CSkinDialog::EndHint()
{
    if (!std::exchange(m_bHintShown, false))
        return;
    SetLinkCursor(false);
    // Or the release would click a button that lies under the link.
    m_bMouseDown = false;
}

void CSkinDialog::SetLinkCursor(bool on)
{
    if (on && !m_hLinkCursor)
        m_hLinkCursor = CopyHelpProgramHandCursor();
    const HCURSOR cursor = on ? m_hLinkCursor : ::LoadCursor(nullptr, IDC_ARROW);
    if (!cursor)
        return;
    ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, LONG_PTR(cursor));
    if (std::exchange(m_bLinkCursorShown, on) != on)
        ::SetCursor(cursor);
}
