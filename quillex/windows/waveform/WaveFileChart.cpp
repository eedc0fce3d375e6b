#include "WaveFileChartWnd.h"

#include "WaveFileOverviewWnd.h"
#include "WaveformResources.h"

#include <quillex/audio/SoundFile.h>
#include <quillex/imaging/DCHelpers.h>
#include <quillex/windows/skin/WindowWatch.h>

#include <algorithm>

CString CWaveFileChartWnd::c_szClassName;
CBrush CWaveFileChartWnd::c_Brush(RGB(0, 0, 0));
int CWaveFileChartWnd::c_nRefCount = 0;
bool CWaveFileChartWnd::c_bUseSimplePaintMode = false;

BEGIN_MESSAGE_MAP(CWaveFileChartWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(CWaveFileChartWnd::kOverviewMessage, &CWaveFileChartWnd::OnOverviewMessage)
END_MESSAGE_MAP()

CWaveFileChartWnd::CWaveFileChartWnd()
{
    if (c_nRefCount == 0)
        RegisterClass();
    ++c_nRefCount;
}

CWaveFileChartWnd::~CWaveFileChartWnd()
{
    // A class cannot be unregistered while a window of it remains.
    if (m_hWnd)
        DestroyWindow();
    if (--c_nRefCount == 0)
        UnregisterClass();
    FreeBuffer();
}

void CWaveFileChartWnd::RegisterClass()
{
    if (!c_szClassName.IsEmpty())
        return;
    // Unregistering the class deleted the brush that it was given.
    if (::GetObjectType(c_Brush.m_hObject) != OBJ_BRUSH)
    {
        c_Brush.Detach();
        c_Brush.CreateSolidBrush(RGB(0, 0, 0));
    }
    c_szClassName = AfxRegisterWndClass(CS_OWNDC, qx::LoadWaveformCursor(), c_Brush);
}

void CWaveFileChartWnd::UnregisterClass()
{
    if (c_szClassName.IsEmpty())
        return;
    if (qx::UnregisterWaveformClass(c_szClassName))
    {
        c_szClassName.Empty();
        c_Brush.Detach();
    }
}

BOOL CWaveFileChartWnd::PreCreateWindow(CREATESTRUCTA& creation)
{
    creation.lpszClass = c_szClassName;
    return CWnd::PreCreateWindow(creation);
}

bool CWaveFileChartWnd::SetSoundFile(CSoundFile* file)
{
    m_pSoundFile = file;
    // Another sound may come in the same object, at the same address.
    m_pictureKey.density = 0;
    if (!file)
    {
        FreeBuffer();
        Invalidate(FALSE);
        if (m_pOverview)
            m_pOverview->SetFileLength(0);
        m_nPointerPos = m_nStartPos = 0;
        UpdateOverview();
        return true;
    }
    SetPointerPos(m_nPointerPos, true);
    if (m_pOverview)
    {
        m_pOverview->SetMessageSink(this);
        m_pOverview->SetFileLength(file->GetLength());
        UpdateOverview();
    }
    FreeBuffer();
    Invalidate(FALSE);
    return true;
}

LONGLONG CWaveFileChartWnd::ValidatePosition(LONGLONG pos) const
{
    if (!m_pSoundFile)
        return 0;
    const LONGLONG length = m_pSoundFile->GetLength();
    return std::max<LONGLONG>(0, std::min(pos, length - 1));
}

void CWaveFileChartWnd::SetPointerPos(LONGLONG pos, bool ensureVisible)
{
    m_nPointerPos = ValidatePosition(pos);
    if (ensureVisible && !IsSampleVisible(m_nPointerPos))
    {
        const LONGLONG screen = GetSamplesOnScreen();
        const LONGLONG length = m_pSoundFile ? m_pSoundFile->GetLength() : 0;
        const LONGLONG half = screen / 2;
        const LONGLONG start =
            m_nPointerPos < length - half ? ValidatePosition(m_nPointerPos - half) : ValidatePosition(length - screen);
        m_nStartPos = start / m_nDensity * m_nDensity;
    }
    Refresh();
}

void CWaveFileChartWnd::SetStartPos(LONGLONG pos)
{
    m_nStartPos = ValidatePosition(pos) / m_nDensity * m_nDensity;
    Refresh();
}

void CWaveFileChartWnd::SetDensity(LONGLONG framesPerRow, bool force)
{
    framesPerRow = std::max<LONGLONG>(1, framesPerRow);
    if (framesPerRow == m_nDensity && !force)
        return;
    m_nDensity = framesPerRow;
    if (force)
        m_pictureKey.density = 0;
    FreeBuffer();
    Refresh();
}

LONGLONG CWaveFileChartWnd::GetSamplesOnScreen() const
{
    return Rows() * m_nDensity;
}

bool CWaveFileChartWnd::IsSampleVisible(LONGLONG pos) const
{
    return m_nStartPos <= pos && pos < m_nStartPos + GetSamplesOnScreen();
}

LONGLONG CWaveFileChartWnd::ScreenToFile(int row) const
{
    return m_nStartPos + row * m_nDensity;
}

int CWaveFileChartWnd::FileToScreen(LONGLONG pos) const
{
    return static_cast<int>((pos - m_nStartPos) / m_nDensity);
}

CWnd* CWaveFileChartWnd::GetMessageSink() const
{
    return m_pMessageSink ? m_pMessageSink : CWnd::FromHandle(::GetParent(m_hWnd));
}

LRESULT CWaveFileChartWnd::SendMessage(int code)
{
    CWnd* const sink = GetMessageSink();
    return sink ? sink->SendMessage(kNotifyMessage, code, reinterpret_cast<LPARAM>(this)) : 0;
}

void CWaveFileChartWnd::Refresh()
{
    Invalidate(FALSE);
    UpdateOverview();
}

void CWaveFileChartWnd::UpdateOverview()
{
    if (!m_pOverview)
        return;
    m_pOverview->SetFrame(m_nStartPos, m_nStartPos + GetSamplesOnScreen());
    m_pOverview->SetPointerPos(m_nPointerPos);
}

LRESULT CWaveFileChartWnd::OnOverviewMessage(WPARAM code, LPARAM)
{
    if (!m_pOverview)
        return 0;
    if (code == CWaveFileOverviewWnd::kPointerMoved)
    {
        SetPointerPos(m_pOverview->GetPointerPos(), true);
        SendMessage(kPointerPlaced);
    }
    else if (code == CWaveFileOverviewWnd::kFrameChanged)
    {
        LONGLONG first = 0, last = 0;
        m_pOverview->GetFrame(first, last);
        const LONGLONG start = ValidatePosition(first);
        if (Rows() > 0)
        {
            const LONGLONG density = std::max<LONGLONG>(1, (last - first) / Rows());
            if (density != m_nDensity)
            {
                m_nDensity = density;
                const qx::WindowWatch watch(this);
                SendMessage(kDensityChanged);
                // The host may have destroyed the view, and this chart with it.
                if (!watch.IsAlive())
                    return 0;
            }
        }
        m_nStartPos = start / m_nDensity * m_nDensity;
        Refresh();
    }
    return 0;
}

int CWaveFileChartWnd::OnCreate(CREATESTRUCTA* creation)
{
    return CWnd::OnCreate(creation) == -1 ? -1 : 0;
}

void CWaveFileChartWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (cx > 0 && cy > 0)
        m_rcSamples = GetSamplesRect(CRect(0, 0, cx, cy));
}

CRect CWaveFileChartWnd::GetSamplesRect(CRect client)
{
    client.DeflateRect(m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom);
    return client;
}

void CWaveFileChartWnd::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_pSoundFile && m_rcSamples.PtInRect(point))
    {
        m_nPointerPos = ValidatePosition(m_nStartPos + (point.y - m_rcSamples.top) * m_nDensity);
        Refresh();
        const qx::WindowWatch watch(this);
        SendMessage(kPointerPlaced);
        if (!watch.IsAlive())
            return;
    }
    CWnd::OnLButtonDown(flags, point);
}
