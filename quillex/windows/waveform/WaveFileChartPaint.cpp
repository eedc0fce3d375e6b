#include "WaveFileChartWnd.h"

#include <quillex/audio/SoundFile.h>
#include <quillex/imaging/DCHelpers.h>
#include <quillex/resources/resource.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

// Above this density, and unless the host asks for lines, a span is a bar picture.
constexpr LONGLONG kMostFramesPerRowAsLine = 100;
constexpr int kBytesPerEntry = sizeof(short);

// The envelope entry of a row and channel, read as a signed 16-bit sample.
short EntryAt(const std::vector<BYTE>& entries, int row, int channels, int channel)
{
    short value = 0;
    std::memcpy(&value, entries.data() + (row * channels + channel) * kBytesPerEntry, sizeof value);
    return value;
}

// value x half / full, truncated toward zero.
int Scaled(LONGLONG value, int half, int full)
{
    return static_cast<int>(value * half / full);
}

// The pen is put back when the scope ends.
class SelectedPen
{
public:
    SelectedPen(CDC* dc, COLORREF colour) : m_dc(dc), m_pen(PS_SOLID, 1, colour), m_previous(dc->SelectObject(&m_pen))
    {}
    SelectedPen(const SelectedPen&) = delete;
    ~SelectedPen() { m_dc->SelectObject(m_previous); }

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_previous;
};

// The column of channel c when the samples area is split evenly between the channels.
CRect ChannelColumn(const CRect& samples, int channels, int channel, int top)
{
    const int width = samples.Width() / channels;
    const int left = samples.left + channel * width;
    return {left, top, left + width, samples.bottom};
}

} // namespace

void CWaveFileChartWnd::OnPaint()
{
    CPaintDC paint(this);
    paint.GetClipBox(m_rcClipBox);
    const CRect client = CClientRect(this);
    CMemDC memory(&paint, client, TRUE, RGB(0, 0, 0));
    Paint(&memory, client);
    memory.BlitToTarget();
    memory.RestoreSavedState();
}

void CWaveFileChartWnd::Paint(CDC* dc, CRect client)
{
    const CRect samples = GetSamplesRect(client);
    if (!ValidateBackgroundImage(dc))
    {
        PaintBackground(m_pCanvas.get(), samples);
        if (m_pSoundFile && m_bPaintSamples)
            PaintSamples(m_pCanvas.get(), samples);
    }
    if (!m_dibWave.GetBits())
    {
        const std::unique_ptr<CBitmap> bitmap(m_pCanvas->Close());
        if (bitmap)
            m_dibWave.CreateFromBitmap(*bitmap);
    }
    m_dibWave.Paint(dc, samples, samples);

    if (m_pSoundFile && m_bPaintPointer)
    {
        BeforePaintPointer(dc, client);
        PaintPointer(dc, samples);
        AfterPaintPointer(dc, client);
    }
    BeforeEndPainting(dc, client);
}

void CWaveFileChartWnd::BeforePaintPointer(CDC*, CRect) {}
void CWaveFileChartWnd::AfterPaintPointer(CDC*, CRect) {}
void CWaveFileChartWnd::BeforeEndPainting(CDC*, CRect) {}

CWaveFileChartWnd::PictureKey CWaveFileChartWnd::CurrentView() const
{
    return {m_nStartPos, m_nDensity, m_rcSamples, m_pSoundFile};
}

bool CWaveFileChartWnd::ValidateBackgroundImage(CDC* dc)
{
    bool valid = true;
    if (!(m_pictureKey == CurrentView()))
    {
        m_pCanvas.reset();
        valid = false;
    }
    if (!m_pCanvas)
    {
        const CRect client = CClientRect(this);
        m_pCanvas = std::make_unique<CBitmapDC>(client.Width(), client.Height(), dc, RGB(255, 255, 255));
        m_pictureKey = CurrentView();
        m_dibWave.Free();
    }
    return valid;
}

void CWaveFileChartWnd::PaintBackground(CDC* dc, CRect rect)
{
    const CSavedDC saved(dc);
    CBrush brush(m_crBackground);
    CPen pen(PS_SOLID, 1, m_crBackground);
    dc->SelectObject(&brush);
    dc->SelectObject(&pen);
    dc->Rectangle(rect);

    // Without a sound there is no channel to draw an axis for.
    const int channels = m_pSoundFile ? m_pSoundFile->GetFormat().nChannels : 0;
    if (channels <= 0)
        return;
    for (int channel = 0; channel < channels; ++channel)
        PaintAxis(dc, ChannelColumn(rect, channels, channel, rect.top - 1), channel);
}

void CWaveFileChartWnd::PaintAxis(CDC* dc, CRect rect, int)
{
    const CSavedDC saved(dc);
    CPen pen(PS_SOLID, 1, m_crAxis);
    dc->SelectObject(&pen);
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.top);
    const int centre = (rect.left + rect.right) / 2;
    dc->MoveTo(centre, rect.top);
    dc->LineTo(centre, rect.bottom);
}

void CWaveFileChartWnd::PaintSamples(CDC* dc, CRect rect)
{
    UpdateBuffer();
    const int channels = m_pSoundFile->GetChannels();
    if (channels <= 0 || m_minima.empty())
        return;
    for (int channel = 0; channel < channels; ++channel)
        PaintChannel(dc, ChannelColumn(rect, channels, channel, rect.top), channel);
}

void CWaveFileChartWnd::FreeBuffer()
{
    m_minima.clear();
    m_minima.shrink_to_fit();
    m_maxima.clear();
    m_maxima.shrink_to_fit();
    m_nBufferDensity = 0;
    m_nBufferRows = 0;
}

void CWaveFileChartWnd::UpdateBuffer()
{
    const int rows = Rows();
    if (!m_minima.empty() && m_nBufferStart == m_nStartPos && m_nBufferDensity == m_nDensity && m_nBufferRows == rows)
        return;
    const int blockAlign = m_pSoundFile->GetBlockAlign();
    const int channels = m_pSoundFile->GetChannels();
    if (rows <= 0 || blockAlign <= 0 || channels <= 0)
        return;

    // Twice a frame per row, so that narrower samples can still be read as 16-bit entries; and never less than
    // those entries, whatever the format claims its frames to be.
    const size_t size = std::max(size_t(2) * rows * blockAlign, size_t(kBytesPerEntry) * rows * channels);
    if (m_minima.size() < size)
    {
        m_minima.resize(size);
        m_maxima.resize(size);
    }
    std::fill_n(m_minima.begin(), size, BYTE(0));
    std::fill_n(m_maxima.begin(), size, BYTE(0));
    const int density = static_cast<int>(std::min<LONGLONG>(m_nDensity, INT_MAX));
    m_pSoundFile->GetData(m_nStartPos, m_minima.data(), m_maxima.data(), rows, density);
    m_nBufferStart = m_nStartPos;
    m_nBufferDensity = m_nDensity;
    m_nBufferRows = rows;
}

void CWaveFileChartWnd::PaintChannel(CDC* dc, CRect rect, int channel)
{
    const int rows = std::min(rect.Height(), m_nBufferRows);
    const int channels = m_pSoundFile->GetChannels();
    if (rows < 1 || channel >= channels)
        return;
    const SelectedPen pen(dc, m_crWave);
    const int centre = (rect.left + rect.right) / 2;
    const int half = centre - rect.left;
    const int full = m_nFullScale;

    if (m_nDensity == 1)
    {
        for (int row = 0; row < rows; ++row)
        {
            const int x = centre - Scaled(EntryAt(m_minima, row, channels, channel), half, full);
            const int y = rect.top + row;
            if (row == 0)
                dc->MoveTo(x, y);
            else
                dc->LineTo(x, y);
            dc->SetPixel(x, y, m_crWave);
        }
        return;
    }

    const bool bars = !c_bUseSimplePaintMode && m_nDensity > kMostFramesPerRowAsLine;
    const auto span = [&](int from, int to, int y, int fromY) {
        if (bars)
            PaintSamplesBar(from, to, fromY, dc);
        else
        {
            dc->MoveTo(from, fromY);
            dc->LineTo(to, y);
        }
    };
    int previousLow = 0, previousHigh = 0;
    for (int row = 0; row < rows; ++row)
    {
        const int y = rect.top + row;
        const int x1 = centre - Scaled(-EntryAt(m_minima, row, channels, channel), half, full);
        const int x2 = centre - Scaled(-EntryAt(m_maxima, row, channels, channel), half, full);
        const int low = std::min(x1, x2), high = std::max(x1, x2);
        if (row > 0)
        {
            if (previousLow > high)
                span(previousLow, high, y, y - 1);
            else if (previousHigh < low)
                span(previousHigh, low, y, y - 1);
        }
        span(x1, x2, y, y);
        previousLow = low;
        previousHigh = high;
    }
}

void CWaveFileChartWnd::PaintSamplesBar(int x1, int x2, int y, CDC* dc)
{
    if (!m_dibBar.GetBits())
        m_dibBar.LoadBitmap(IDB_WAVE_BAR);
    // The picture is symmetric, so a bar drawn right to left looks the same.
    CRect bar(x1, y, x2, y + 1);
    bar.NormalizeRect();
    if (!bar.IsRectEmpty())
        m_dibBar.Paint(dc, bar, m_dibBar.GetRect());
}

void CWaveFileChartWnd::PaintPointer(CDC* dc, CRect samples)
{
    const LONGLONG row = (m_nPointerPos - m_nStartPos) / m_nDensity;
    if (row < 0 || row > samples.Height())
        return;
    const SelectedPen pen(dc, m_crPointer);
    const int y = samples.top + static_cast<int>(row);
    dc->MoveTo(samples.left, y);
    dc->LineTo(samples.right, y);
}
