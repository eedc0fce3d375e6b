// Finished frames: upscaling, outline, gradients and shadow.
#include "EmulatorBase.h"

#include "InputFile.h"
#include "Screen.h"

#include <quillex/imaging/DibHqx.h>

#include <cmath>

using namespace CDG;

namespace
{

constexpr int kUpscale = 2;
constexpr int kOutlineWidth = 1;
constexpr int kShadowStrength = 64;
constexpr COLORREF kShadowColour = RGB(0, 0, 0);

// The index of the last of the 65 curves, and also the number of steps that a line is divided
// into.
constexpr int kBrightestCurve = 64;
// A line is brightest about two thirds of the way down.
constexpr int kBrightestStep = 42;

// From a row's place in its line, 0 to 64, to the curve that it gets.
int CurveAt(int step)
{
    // Step 21 gives curve 32, step 42 the brightest, 64, and step 53 is back at 32. Step 64 gives
    // 0.
    return step < kBrightestStep ? kBrightestCurve * step / kBrightestStep
                                 : kBrightestCurve * (kBrightestCurve - step) / (kBrightestCurve - kBrightestStep);
}

// The rising half of a bell, from a little darker to clearly brighter.
double BrightnessOf(int curve, double strength)
{
    constexpr double kBellWidth = 2.5, kDarkening = 0.2, kPeak = 0.5;
    // At strength 1 the factor runs from about 0.81 for curve 0 to 1.3 for curve 64, where x is 0.
    const double x = curve / double{kBrightestCurve} * kBellWidth - kBellWidth;
    return 1 - kDarkening * strength + kPeak * strength * std::pow(2.0, -x * x);
}

} // namespace

void CCDGEmulatorBase::SettingsChanged()
{
    m_b32Bit = m_bHQX != 0;
    // Gradient and shadow both work from the mask, so they switch it on. Nothing here switches it
    // off again.
    m_bMaskEnabled = m_bMaskEnabled || m_bGradient || m_nShadowRadius != 0;
    m_dibOutput.Free();
    m_dibMask.Free();
    m_bMaskValid = false;
    DeleteCurrentFrame();
    CreateSurface(false);
    SetDirty();
    m_rcModified = ScreenRect();
}

void CCDGEmulatorBase::SetFrame(CDib* frame, bool owned)
{
    // When one picture serves as both, the frame takes over the mask's ownership and the mask is
    // forgotten, so the picture is deleted once and no pointer to it is left.
    if (m_pFrameMask == m_pFrame && m_pFrame)
    {
        m_bOwnFrame |= std::exchange(m_bOwnFrameMask, false);
        m_pFrameMask = nullptr;
    }
    // The new frame must therefore not be the owned one already held.
    if (m_bOwnFrame)
        delete m_pFrame;
    m_pFrame = frame;
    m_bOwnFrame = owned;
}

void CCDGEmulatorBase::SetFrameMask(CDib* mask, bool owned)
{
    // A picture shared with the frame is left for SetFrame to delete.
    if (m_bOwnFrameMask && m_pFrameMask != m_pFrame)
        delete m_pFrameMask;
    m_pFrameMask = mask;
    m_bOwnFrameMask = owned;
}

CDib& CCDGEmulatorBase::OwnFrame()
{
    // An owned picture is used again. A borrowed one is replaced, so effects are never painted
    // into the emulator's own picture.
    if (!m_bOwnFrame || !m_pFrame)
        SetFrame(new CDib, true);
    return *m_pFrame;
}

void CCDGEmulatorBase::DeleteCurrentFrame()
{
    SetFrame(nullptr, false);
    SetFrameMask(nullptr, false);
}

void CCDGEmulatorBase::PrepareFrame()
{
    // m_bDirty is not cleared here: until the host does so, each call makes the frame anew.
    if (m_pFrame && m_pFrame->GetHeader() && !m_bDirty)
        return;
    // The upscaler needs the 32-bit picture, also when the host has not announced its change.
    if (m_b32Bit != (m_bHQX != 0))
        SettingsChanged();
    ReadyScreen();

    if (m_bMaskEnabled)
    {
        // The outline is rebuilt in the modified area, so that may be emptied only afterwards. The
        // lines are looked for last, as DetectLines reads the mask.
        UpdateMaskOutline();
        ClearModified();
        if (m_bGradient)
            FindLines();
        if (m_bHQX)
            PrepareUpscaledFrame();
        else
            PrepareMaskedFrame();
    }
    else if (m_bHQX)
        Dib32HQX(kUpscale, m_dibOutput, OwnFrame());
    else
    {
        // With no effects the frame is the emulator's picture itself, not a copy, and there is no
        // mask.
        DeleteCurrentFrame();
        SetFrame(&m_dibOutput, false);
    }
}

void CCDGEmulatorBase::FindLines()
{
    if (m_scanner.IsScanned())
        m_scanner.GetScannedLines(CCDGInputFile::TimeToPack(m_dCurrentTime), m_lines);
    else
        DetectLines();
}

void CCDGEmulatorBase::PrepareMaskedFrame()
{
    if (m_bGradient || m_nShadowRadius != 0)
        OwnFrame() = m_dibOutput;
    else
        SetFrame(&m_dibOutput, false);
    SetFrameMask(&m_dibMask, false);

    // The gradient comes before the shadow. Once the shadow is in the mask, its pixels would be
    // coloured too.
    if (m_bGradient && IsThisTextPage())
        ApplyGradientToLines(m_pFrame, GetScreenMask(), 1);
    if (m_nShadowRadius > 0)
    {
        // The shadow is added to the mask, and the emulator's own must not keep it.
        SetFrameMask(new CDib(m_dibMask), true);
        m_pFrame->ApplySoftShadow(m_nShadowRadius, kShadowStrength, kShadowColour, m_pFrameMask, nullptr, nullptr);
    }
}

void CCDGEmulatorBase::PrepareUpscaledFrame()
{
    CDib& frame = OwnFrame();
    // The alpha of the 32-bit frame is its mask, so one picture serves as both.
    SetFrameMask(&frame, false);
    CDib outlined;
    // Without a picture in memory the frame is left empty.
    if (!m_dibOutput.GetBits() || !outlined.Create(32, m_dibOutput.GetWidth(), m_dibOutput.GetHeight()))
        return frame.Free();

    const COLORREF background = m_crColorTable[m_nPresetColor & kColourMask];
    m_dibOutput.ApplyOutline(kOutlineWidth, background, &m_dibOutput, &outlined, &outlined);
    Dib32HQX(kUpscale, outlined, frame);
    if (m_bGradient && IsThisTextPage())
        ApplyGradientToLines(&frame, &frame, kUpscale);
    // The radius grows with the picture: 2 becomes 4.
    if (m_nShadowRadius > 0)
        frame.ApplySoftShadow(kUpscale * m_nShadowRadius, kShadowStrength, kShadowColour, &frame, nullptr, nullptr);
}

const CCDGEmulatorBase::GradientCurves& CCDGEmulatorBase::BuildOnce(GradientCurves& curves, bool& built) const
{
    for (size_t curve = 0; !built && curve < curves.size(); ++curve)
    {
        // A strength well above 5 would make the darkest curves negative, and a negative value
        // must not be cast to BYTE.
        const double brightness = std::max(0.0, BrightnessOf(curve, m_dGradientStrength));
        // Level 200 at a factor of 1.3 would be 260 and is held at 255.
        for (size_t level = 0; level < curves[curve].size(); ++level)
            curves[curve][level] = static_cast<BYTE>(std::min<double>(MAXBYTE, level * brightness));
    }
    built = true;
    return curves;
}

void CCDGEmulatorBase::ApplyGradientToDib(CDib* target, CDib* mask, CRect area)
{
    const GradientCurves& curves = GetGradientCurves();
    if (!target || !mask || target->GetBitCount() < 24)
        return;

    const Plane pixels(*target), covered = Plane::MaskOf(*mask);
    const CRect bounds = Clipped(pixels.Bounds(), covered.Bounds());
    // `area` includes its last row and column while `bounds` does not, hence the 1 taken off.
    const LONG right = std::min(area.right, bounds.right - 1), bottom = std::min(area.bottom, bounds.bottom - 1);
    const LONGLONG rows = LONGLONG{area.bottom} - area.top + 1;
    for (int y = std::max(area.top, bounds.top); y <= bottom; ++y)
    {
        // In a line of 24 rows the first gets step 2 and curve 3, the sixteenth step 42 and the
        // brightest curve, and the last step 64 and curve 0.
        const auto& curve = curves[CurveAt(kBrightestCurve * (y + 1LL - area.top) / rows)];
        covered.ForEach(CRect(area.left, y, right + 1, y + 1), [&](BYTE level, int x, int) {
            if (!level)
                return;
            // Only the three colour bytes change, so in a 32-bit picture the mask in the alpha
            // survives.
            for (BYTE& channel : std::span(&pixels.At(x, y), sizeof(RGBTRIPLE)))
                channel = curve[channel];
        });
    }
}

void CCDGEmulatorBase::ApplyGradientToLines(CDib* target, CDib* mask, int scale)
{
    // At scale 2 a line from row 10 to 21 covers rows 20 to 43: the extra half scale takes in the
    // second copy of the last row.
    for (const auto& [first, last] : m_lines)
        ApplyGradientToDib(target, mask,
                           CRect(0, first * scale, WindowRect().right * scale - 1, last * scale + scale / 2));
}
