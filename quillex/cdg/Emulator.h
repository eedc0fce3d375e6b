#pragma once

#include <quillex/cdg/EmulatorBase.h>

#include <optional>

namespace CDGEmulator
{

// Plays CD+G packs into m_dibOutput and, when asked to, keeps the mask. The picture's border area shows the screen
// there as the window does, never the border colour: a host that wants that paints it from GetBorderPixel.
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
    void Scrolled(const Scroll& scroll, CSize previousOffsets) override;
    const GradientCurves& GetGradientCurves() override;

    // When cleared, the picture and the mask ignore the fine scroll offsets and lie exactly over the screen.
    bool m_bFollowOffsets = true;

private:
    using Pixels = std::array<DWORD, CDG::kColours>;

    // The colours that the picture was last painted with, and how far the screen has scrolled since.
    struct Painted
    {
        Pixels pixels;
        // What pixel (x, y) of the picture is to show lies in it at (x, y) plus this, as long as (x, y) lies
        // in `kept`.
        CSize moved;
        CRect kept;
    };

    // Pixel (x, y) of the picture and of the mask shows the screen's pixel at (x, y) plus this, with the given fine
    // scroll offsets or, without them, the current ones.
    CSize PictureOffset(CSize offsets) const;
    CSize PictureOffset() const;
    // Like CreateSurface, but keeps what a scroll has only moved.
    void RebuildSurface();
    void PaintPicture();
    // The part of the picture that shows the screen: with fine offsets, the pixels at its right and bottom edges would
    // show what lies beyond the screen, and stay black.
    CRect ShownRect() const;
    void PaintArea(const CRect& area, const Pixels& pixels);
    void MoveRows(const CRect& area, CSize by);
    void PaintIndexes(CRect area, const BYTE* indexes);
    void MaskIndexes(CRect area, const BYTE* indexes);
    void ClearColours(const CRect& area);
    void ScrollMask(const Scroll& scroll, CSize previousOffsets);
    void ResetMask(const CRect& area);

    std::optional<Painted> m_painted;
};

} // namespace CDGEmulator
