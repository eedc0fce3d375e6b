#pragma once

#include <quillex/cdg/EmulatorBase.h>

namespace CDGEmulator
{

// Plays CD+G packs into m_dibOutput and, when asked to, keeps the mask. The picture's border area is never painted in
// the border colour: a host that shows it paints it from GetBorderPixel.
class QUILLEX_API CCDGEmulator : public CCDGEmulatorBase
{
public:
    CCDGEmulator();
    ~CCDGEmulator() override;

    void CreateSurface(bool = false) override;
    void DestroySurface() override;
    void ReadyScreen() override;
    void UpdateMaskOutline() override;

    // The gradient tables serve all software emulators, and are built without a lock with the strength of the first
    // that needs them. Clearing this has them built again.
    static bool c_bGradientInitialized;

protected:
    void EndPack() override;
    bool DrawIndexes(const CRect& area, const BYTE* indexes) override;
    void FillArea(const CRect& area, BYTE index) override;
    void ClearMask() override;
    void ScrollMask(const Scroll& scroll, CSize previousOffsets) override;
    const GradientCurves& GetGradientCurves() override;

    // When cleared, the picture and the mask ignore the fine scroll offsets and lie exactly over the screen.
    bool m_bFollowOffsets = true;

private:
    // Pixel (x, y) of the picture and of the mask shows the screen's pixel at (x, y) plus this.
    CSize PictureOffset() const;
    void PaintWindow();
    void ResetMask(const CRect& area);
};

} // namespace CDGEmulator
