#pragma once

#include <quillex/cdg/EmulatorBase.h>

#include <atlcomcli.h>
#include <ddraw.h>

namespace CDGEmulatorDirectX
{

// Plays CD+G packs onto DirectDraw surfaces, which must be in an RGB format. To show a frame, a host calls ReadyScreen
// and blits what GetSurface gives. There is no picture or mask in memory, so prepared frames are empty and no lines
// are detected.
class QUILLEX_API CCDGEmulator : public CCDGEmulatorBase
{
public:
    CCDGEmulator();
    ~CCDGEmulator() override;

    void CreateSurface(bool = false) override;
    void DestroySurface() override;
    void ReadyScreen() override;
    void LockSurface() override;
    void UnlockSurface() override;
    void InitPixelInfo() override;

    // The visible window, centred in the border colour on 320 x 240 pixels. The surface stays the emulator's, and
    // lasts until the next colour load or scroll; from then until ReadyScreen the result is null.
    IDirectDrawSurface7* GetSurface();

    // The host's, set before the first emulator is made. Without it packs play into m_dibScreen only.
    static IDirectDraw7* c_pDD;
    static bool c_bGradientInitialized;

    // The whole screen, unscrolled, and what its last lock told about it.
    CComPtr<IDirectDrawSurface7> m_pSurface;
    std::unique_ptr<DDSURFACEDESC2> m_pSurfaceDesc;
    CComPtr<IDirectDrawSurface7> m_pOutputSurface;
    bool m_bSurfaceLocked = false;

protected:
    void BeginPack(const CCDGEmulatorPack& pack) override;
    void EndPack() override;
    bool DrawIndexes(const CRect& area, const BYTE* indexes) override;
    void FillArea(const CRect& area, BYTE index) override;
    const GradientCurves& GetGradientCurves() override;

private:
    // Brings an area of the surface into line with the screen.
    void PaintArea(const CRect& area);
};

} // namespace CDGEmulatorDirectX
