#include "PPDrawManager.h"

#include "PixelBuffer.h"

#include <algorithm>
#include <vector>

using qx::html::PixelBuffer;

namespace
{

// Turns a mask bitmap into one brightness factor per pixel, where 1 means no shadow and 0 full
// shadow. ShadowFactors does this for both DrawShadow, which darkens a DC with the factors, and
// MaskToDepth, which copies them to the caller's array. For a soft shadow SmoothMaskImage averages
// a window around each pixel, using GetPartialSums to add along the rows first and then down the
// columns, so the work per pixel does not grow with the window.
constexpr double kUnshadowed = 255;

// The sums of every `window` neighbours among `count` values. Values and sums both lie `stride` apart.
void RunningSums(const double* values, size_t count, size_t window, size_t stride, double* sums)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Slides the window instead of adding it up anew: 1, 2, 3, 4 with a window of 2 gives 3,
        // 5, 7. The window must be at least 1.
        sum += values[i * stride];
        if (i + 1 < window)
            continue;
        const size_t first = (i + 1 - window) * stride;
        sums[first] = sum;
        // Reads a value after its sum was stored, so the two arrays must not overlap.
        sum -= values[first];
    }
}

// Empty when there is no memory for the picture.
std::vector<double> ShadowFactors(CSize size, HBITMAP mask, bool fading, CSize depth)
{
    // A window needs a middle. The mask shrinks by it, so that the blurred shadow keeps the picture's size.
    const CSize window = fading ? CSize(depth.cx | 1, depth.cy | 1) : CSize();
    // With a width of 100 and a depth of 6 the window is 7, and the mask is squeezed into 93
    // pixels from x = 3.
    const CSize inner = size - window;
    const PixelBuffer buffer(size);
    std::vector<double> factors(buffer.Pixels().size(), 1);
    // A window that leaves no room for the mask gives factors of 1, hence no shadow.
    if (!buffer || window.cx < 0 || window.cy < 0 || inner.cx <= 0 || inner.cy <= 0)
        return factors;

    std::ranges::fill(buffer.Pixels(), RGB(255, 255, 255));
    ::StretchBlt(buffer.DC(), window.cx / 2, window.cy / 2, inner.cx, inner.cy, qx::html::BitmapSource(mask), 0, 0,
                 size.cx, size.cy, SRCCOPY);
    if (fading)
        CPPDrawManager::SmoothMaskImage(size.cx, size.cy, buffer.Pixels().data(), window.cx, window.cy, factors.data());
    else
        std::ranges::transform(buffer.Pixels(), factors.begin(), [](COLORREF p) { return LOBYTE(p) / kUnshadowed; });
    return factors;
}

} // namespace

void CPPDrawManager::DrawShadow(HDC hDC, int x, int y, DWORD cx, DWORD cy, HBITMAP hMask, BOOL bGradient,
                                DWORD dwDepthX, DWORD dwDepthY)
{
    const std::vector<double> factors = ShadowFactors(CSize(cx, cy), hMask, bGradient, CSize(dwDepthX, dwDepthY));
    if (!factors.empty())
        DarkenByDepth(hDC, x, y, cx, cy, factors.data());
}

void CPPDrawManager::MaskToDepth(HDC, DWORD cx, DWORD cy, HBITMAP hMask, double* depth, BOOL bGradient, DWORD dwDepthX,
                                 DWORD dwDepthY)
{
    // Without a gradient the shadow is hard: anything but pure white becomes 0. If the factors are
    // empty, depth stays unwritten.
    for (const double factor : ShadowFactors(CSize(cx, cy), hMask, bGradient, CSize(dwDepthX, dwDepthY)))
        *depth++ = bGradient || factor == 1 ? factor : 0;
}

void CPPDrawManager::SmoothMaskImage(int cx, int cy, const COLORREF* mask, int kx, int ky, double* out)
{
    if (cx <= 0 || cy <= 0 || kx <= 0 || ky <= 0)
        return;
    // The white margin gives windows at the edges their full size, and the sums come out at
    // exactly cx by cy.
    const size_t rows = cy + ky - 1, columns = cx + kx - 1;
    std::vector<double> padded(rows * columns, kUnshadowed), rowSums(rows * cx);
    for (int y = 0; y < cy; ++y, mask += cx)
        std::transform(mask, mask + cx, &padded[(y + ky / 2) * columns + kx / 2], [](COLORREF p) { return LOBYTE(p); });

    GetPartialSums(padded.data(), rows, columns, ky, kx, rowSums.data(), out);
    const double whiteWindow = kUnshadowed * kx * ky;
    for (double& sum : std::span(out, cx * cy))
        sum /= whiteWindow;
}

void CPPDrawManager::GetPartialSums(const double* m, UINT rows, UINT cols, UINT winRows, UINT winCols, double* buf,
                                    double* sums)
{
    // Leaves sums untouched. The check also keeps the unsigned subtraction below from wrapping
    // round.
    if (winRows == 0 || winCols == 0 || winRows > rows || winCols > cols)
        return;
    // A 4 x 4 matrix with a 3 x 3 window needs 4 x 2 values in buf and gives 2 x 2 sums.
    const size_t width = cols - winCols + 1;
    for (size_t row = 0; row < rows; ++row)
        RunningSums(m + row * cols, cols, winCols, 1, buf + row * width);
    for (size_t column = 0; column < width; ++column)
        RunningSums(buf + column, rows, winRows, width, sums + column);
}
