// Links, their cursor, and the animation timer.
#include "PPHtmlDrawer.h"

#include <quillex/foundation/Links.h>
#include <quillex/foundation/Shell.h>

#include <algorithm>

using namespace qx::html;

namespace
{

// A null window gives an empty callback, which Send ignores; that is how a callback is switched
// off.
Callback MakeCallback(HWND window, UINT message, LPARAM l)
{
    return window ? Callback{window, message, l} : Callback{};
}

void Send(const Callback& callback, WPARAM w)
{
    // Returns only after the window has handled the message, so the target string passed by
    // CallbackOnClickHyperlink lives long enough.
    if (callback.hWnd && callback.nMessage)
        ::SendMessageA(callback.hWnd, callback.nMessage, w, callback.lParam);
}

} // namespace

void CPPHtmlDrawer::SetCallbackRepaint(HWND hWnd, UINT nMessage, LPARAM lParam)
{
    m_csCallbackRepaint = MakeCallback(hWnd, nMessage, lParam);
}

void CPPHtmlDrawer::SetCallbackHyperlink(HWND hWnd, UINT nMessage, LPARAM lParam)
{
    m_csCallbackLink = MakeCallback(hWnd, nMessage, lParam);
}

void CPPHtmlDrawer::CallbackOnRepaint(int nIndex) const
{
    Send(m_csCallbackRepaint, nIndex);
}

void CPPHtmlDrawer::CallbackOnClickHyperlink(LPCTSTR target) const
{
    Send(m_csCallbackLink, reinterpret_cast<WPARAM>(target));
}

// Takes ownership: the cursor is destroyed when the last holder lets go of it. Null brings back
// the default hand.
void CPPHtmlDrawer::SetHyperlinkCursor(HCURSOR hCursor)
{
    // Passing the held cursor again would otherwise create a second owner and destroy the handle
    // while it is still in use.
    if (hCursor == m_hLinkCursor.get())
        return;
    m_hLinkCursor = hCursor ? Shared<HCURSOR>(hCursor, ::DestroyCursor) : nullptr;
    SetDefaultCursor();
}

void CPPHtmlDrawer::SetDefaultCursor()
{
    if (m_hLinkCursor)
        return;
    // The system's cursor is shared and must not be destroyed, hence the empty deleter; the copy
    // in the other branch is ours to destroy.
    if (const HCURSOR systemHand = ::LoadCursorA(nullptr, IDC_HAND))
        m_hLinkCursor.reset(systemHand, [](HCURSOR) {});
    else if (const HCURSOR copy = CopyHelpProgramHandCursor())
        m_hLinkCursor.reset(copy, ::DestroyCursor);
}

// Each piece of a link stores its own rectangle. Pieces of one link share m_nCurLink, so a link
// that wraps is still hovered as a whole.
void CPPHtmlDrawer::StoreHyperlinkArea(int left, int top, int right, int bottom)
{
    if (m_defStyle.nTypeLink != kNoLink)
        m_arrLinks.push_back({left, top, right, bottom, m_defStyle.nTypeLink, m_nCurLink, m_defStyle.sHyperlink});
}

// Returns an index into m_arrLinks, not a link number, or -1. All edges count as inside, and where
// areas touch, the first one stored wins.
int CPPHtmlDrawer::PtInHyperlink(const POINT* pt) const
{
    const auto found = std::ranges::find_if(m_arrLinks, [&](const HyperlinkArea& area) {
        return pt->x >= area.left && pt->x <= area.right && pt->y >= area.top && pt->y <= area.bottom;
    });
    return found == m_arrLinks.end() ? -1 : found - m_arrLinks.begin();
}

BOOL CPPHtmlDrawer::OnSetCursor(const POINT* pt)
{
    // The callback may repaint, which rebuilds the areas.
    const int index = PtInHyperlink(pt);
    const int link = index < 0 ? kNoHoverLink : m_arrLinks[index].nIndexLink;
    const bool hasTarget = index >= 0 && !m_arrLinks[index].sHyperlink.IsEmpty();

    // The new link is stored before the callback is sent, so a repaint already shows it as
    // hovered, and the callback comes only when the link changes, also on leaving.
    if (std::exchange(m_nHoverLink, link) != link)
        CallbackOnRepaint(link);
    if (!hasTarget || !m_hLinkCursor)
        return FALSE;
    ::SetCursor(m_hLinkCursor.get());
    return TRUE;
}

void CPPHtmlDrawer::OnLButtonDown(const POINT* pt)
{
    JumpToHyperlink(PtInHyperlink(pt));
}

void CPPHtmlDrawer::JumpToHyperlink(int nIndex)
{
    // Also catches the -1 that PtInHyperlink gives for a click beside the links.
    if (nIndex < 0 || nIndex >= std::ssize(m_arrLinks) || m_arrLinks[nIndex].sHyperlink.IsEmpty())
        return;
    // A copy, since whoever is told may repaint.
    const HyperlinkArea area = m_arrLinks[nIndex];
    if (area.nTypeLink == kUrlLink)
        GotoURL(area.sHyperlink, SW_SHOW);
    else if (area.nTypeLink == kMessageLink)
        CallbackOnClickHyperlink(area.sHyperlink);
}

HINSTANCE CPPHtmlDrawer::GotoURL(LPCTSTR url, int nShowCmd)
{
    // Replaces a cursor set by the host with the default hand.
    SetHyperlinkCursor(nullptr);
    return reinterpret_cast<HINSTANCE>(OpenUrlInBrowser(url, nShowCmd));
}

LONG CPPHtmlDrawer::GetRegKey(HKEY key, LPCTSTR subkey, LPTSTR value)
{
    return ReadRegDefault(key, subkey, value);
}

// Advances each animation by at most one cell and returns TRUE if any picture changed.
BOOL CPPHtmlDrawer::OnTimer()
{
    BOOL changed = FALSE;
    for (AnimationInfo& animation : m_arrAni)
    {
        // nSpeed counts timer calls per cell: with 3, every third call moves on. A strip without
        // cells, which LoadStripPicture records too, is passed over.
        if (animation.nMaxImages <= 0 || ++animation.nTimerCount < animation.nSpeed)
            continue;
        animation.nTimerCount = 0;
        // After the last cell it starts over: with 4 cells, 3 is followed by 0.
        animation.nIndex = animation.nIndex < animation.nMaxImages - 1 ? animation.nIndex + 1 : 0;
        changed = TRUE;
    }
    return changed;
}
