#pragma once

#include <quillex/Export.h>
#include <quillex/imaging/Dib.h>
#include <quillex/windows/FramePainter.h>

#include <afxwin.h>

#include <memory>
#include <vector>

class CBitmapDC;
class CSoundFile;
class CWaveFileOverviewWnd;

// A child window that draws a sound file's waveform, time running from top to bottom: each row of the samples area
// stands for `density` frames from the start position down, and each channel has a column with its zero line in the
// middle. A horizontal line shows the pointer, which a click moves. Positions are frames of the file.
//
// The sound file, the overview strip and the message sink are borrowed: the host keeps them alive while the chart
// uses them, and sets a null sound file before it destroys its own. For the thread that owns the window.
class QUILLEX_API CWaveFileChartWnd : public CWnd
{
public:
    // Sent to the message sink, with a Notification in wParam and this object in lParam.
    static constexpr UINT kNotifyMessage = WM_USER + 401;
    // What the overview strip sends the chart.
    static constexpr UINT kOverviewMessage = WM_USER + 400;
    enum Notification
    {
        kPointerPlaced = 0,
        kDensityChanged = 1,
    };

    CWaveFileChartWnd();
    ~CWaveFileChartWnd() override;

    // The window class is registered by the first chart and unregistered by the last.
    static void RegisterClass();
    static void UnregisterClass();
    static CString c_szClassName;
    static CBrush c_Brush;
    static int c_nRefCount;
    // Draws every column as lines, never as bar pictures.
    static bool c_bUseSimplePaintMode;

    // Always true.
    bool SetSoundFile(CSoundFile* file);
    CSoundFile* GetSoundFile() const { return m_pSoundFile; }
    // Every position given is clamped into the file. No notification is sent.
    void SetPointerPos(LONGLONG pos, bool ensureVisible);
    LONGLONG GetPointerPos() const { return m_nPointerPos; }
    // Rounded down to a multiple of the density.
    void SetStartPos(LONGLONG pos);
    LONGLONG GetStartPos() const { return m_nStartPos; }
    // Frames per row, at least 1. The start is left as it is.
    void SetDensity(LONGLONG framesPerRow, bool force);
    LONGLONG GetDensity() const { return m_nDensity; }
    LONGLONG GetSamplesOnScreen() const;
    bool IsSampleVisible(LONGLONG pos) const;
    // Rows count from the top of the samples area.
    LONGLONG ScreenToFile(int row) const;
    int FileToScreen(LONGLONG pos) const;
    // Null means the parent.
    void SetMessageSink(CWnd* sink) { m_pMessageSink = sink; }
    CWnd* GetMessageSink() const;

    // The base's messages, beside this class's own notification below.
    using CWnd::SendMessage;

    // For derived charts and hosts to hook; the chart itself leaves it unhooked.
    CFramePainter m_framePainter;
    // Set by the container, or by a host that pairs a strip itself.
    CWaveFileOverviewWnd* m_pOverview = nullptr;
    COLORREF m_crBackground = RGB(0, 0, 0);
    COLORREF m_crAxis = RGB(192, 192, 192);
    COLORREF m_crWave = RGB(192, 192, 192);
    COLORREF m_crPointer = RGB(255, 255, 0);
    // For derived charts; this one does not read them.
    COLORREF m_crExtra1 = RGB(160, 160, 160);
    COLORREF m_crExtra2 = RGB(240, 240, 240);
    int m_nMarginLeft = 10;
    int m_nMarginTop = 10;
    int m_nMarginRight = 10;
    int m_nMarginBottom = 10;
    bool m_bPaintSamples = true;
    bool m_bPaintPointer = true;

protected:
    // The drawing steps, for derived charts. The three hooks are empty here.
    virtual void PaintBackground(CDC* dc, CRect rect);
    virtual void Paint(CDC* dc, CRect client);
    virtual void BeforePaintPointer(CDC* dc, CRect client);
    virtual void AfterPaintPointer(CDC* dc, CRect client);
    virtual void BeforeEndPainting(CDC* dc, CRect client);
    // The client rectangle less the margins.
    virtual CRect GetSamplesRect(CRect client);

    BOOL PreCreateWindow(CREATESTRUCTA& creation) override;

    LONGLONG ValidatePosition(LONGLONG pos) const;
    void UpdateBuffer();
    void FreeBuffer();
    void UpdateOverview();
    // False when the picture must be painted anew for the current view.
    bool ValidateBackgroundImage(CDC* dc);
    void PaintSamples(CDC* dc, CRect rect);
    void PaintChannel(CDC* dc, CRect rect, int channel);
    void PaintSamplesBar(int x1, int x2, int y, CDC* dc);
    void PaintAxis(CDC* dc, CRect rect, int channel);
    void PaintPointer(CDC* dc, CRect samples);
    // Sends kNotifyMessage to the sink, and waits for it.
    LRESULT SendMessage(int code);

    int OnCreate(CREATESTRUCTA* creation);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    LRESULT OnOverviewMessage(WPARAM code, LPARAM);

    DECLARE_MESSAGE_MAP()

    // The view that the picture shows. A density of 0 stands for none, so the next paint rebuilds it.
    struct PictureKey
    {
        LONGLONG start = 0;
        LONGLONG density = 0;
        CRect samples;
        CSoundFile* file = nullptr;
        bool operator==(const PictureKey&) const = default;
    };

    CSoundFile* m_pSoundFile = nullptr;
    CWnd* m_pMessageSink = nullptr;
    LONGLONG m_nPointerPos = 0;
    LONGLONG m_nStartPos = 0;
    LONGLONG m_nDensity = 1;
    CRect m_rcSamples;
    // Per row, one frame's worth of minima and of maxima; and the view they were read for.
    std::vector<BYTE> m_minima;
    std::vector<BYTE> m_maxima;
    LONGLONG m_nBufferStart = 0;
    LONGLONG m_nBufferDensity = 0;
    int m_nBufferRows = 0;
    int m_nFullScale = 32768;
    CDib m_dibWave;
    std::unique_ptr<CBitmapDC> m_pCanvas;
    PictureKey m_pictureKey;
    CDib m_dibBar;
    CRect m_rcClipBox;

private:
    PictureKey CurrentView() const;
    int Rows() const { return m_rcSamples.Height(); }
    void Refresh();
};
