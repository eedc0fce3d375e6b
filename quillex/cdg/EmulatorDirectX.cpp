/*
 * Keeps the whole screen on one DirectDraw surface and composes the visible window with its border
 * on a second one. A pack locks the screen surface in BeginPack, draws through DrawIndexes or
 * FillArea, and unlocks it in EndPack. Both drawing methods write m_dibScreen first and then copy
 * from it, so the surfaces can be dropped and rebuilt at will. After a colour load or scroll
 * EndPack does drop them, and the next LockSurface or ReadyScreen repaints everything with the
 * current colours.
 */
#include "EmulatorDirectX.h"

#include "Screen.h"

#include <bit>
#include <cstring>

using namespace CDG;

namespace CDGEmulatorDirectX
{

namespace
{

// A song that cycles its colours sends long runs of loads. Of those, only some pay for new surfaces.
constexpr int kLoadsAlwaysShown = 2;
// Loads 1, 2, 52, 102 and so on of a run are the ones that BeginPack prepares a surface for.
constexpr int kLoadsBetweenShown = 50;

// Null when the host has set no DirectDraw object or the creation fails. No pixel format is asked
// for, so the surface gets the display's.
CComPtr<IDirectDrawSurface7> MakeSurface(int width, int height)
{
    DDSURFACEDESC2 description{sizeof description, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH};
    description.dwWidth = width;
    description.dwHeight = height;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    CComPtr<IDirectDrawSurface7> surface;
    if (!CCDGEmulator::c_pDD || FAILED(CCDGEmulator::c_pDD->CreateSurface(&description, &surface, nullptr)))
        return nullptr;
    return surface;
}

bool Lock(IDirectDrawSurface7* surface, DDSURFACEDESC2& description)
{
    // DirectDraw reads the structure's size before it fills in the rest, so the description is
    // reset before every lock.
    description = {sizeof description};
    return surface && SUCCEEDED(surface->Lock(nullptr, &description, 0, nullptr));
}

// Writes pixelAt(x, y) into the part of the area that the locked surface has.
template <class PixelAt>
void WritePixels(const DDSURFACEDESC2& locked, const CRect& area, PixelAt pixelAt)
{
    // Bytes per pixel: 2 for 16 bits, 3 for 24. WritePixels copies that many of the low bytes of
    // each DWORD.
    const size_t bytes = std::min<size_t>(locked.ddpfPixelFormat.dwRGBBitCount / CHAR_BIT, sizeof(DWORD));
    const CRect inside = Clipped(area, CRect(0, 0, locked.dwWidth, locked.dwHeight));
    for (int y = inside.top; y < inside.bottom; ++y)
    {
        // Rows lie lPitch bytes apart, which can be more than the width needs.
        BYTE* target = static_cast<BYTE*>(locked.lpSurface) + y * locked.lPitch + inside.left * bytes;
        for (int x = inside.left; x < inside.right; ++x, target += bytes)
        {
            const DWORD pixel = pixelAt(x, y);
            if (bytes == sizeof pixel)
                std::memcpy(target, &pixel, sizeof pixel);
            else
                std::memcpy(target, &pixel, bytes);
        }
    }
}

bool FillSurface(IDirectDrawSurface7* surface, DWORD pixel)
{
    DDSURFACEDESC2 locked;
    if (!Lock(surface, locked))
        return false;
    WritePixels(locked, CRect(0, 0, locked.dwWidth, locked.dwHeight), [pixel](int, int) { return pixel; });
    surface->Unlock(nullptr);
    return true;
}

CCDGEmulatorBase::PixelInfo PixelInfoOf(DWORD channelMask)
{
    // A mask of 0xF800 gives shift 11 and 5 bits. An empty mask is handled apart, since counting
    // its zeros gives 32, and a DWORD must not be shifted that far.
    const int shift = channelMask ? std::countr_zero(channelMask) : 0;
    return {std::countr_one(channelMask >> shift), shift};
}

} // namespace

IDirectDraw7* CCDGEmulator::c_pDD = nullptr;
bool CCDGEmulator::c_bGradientInitialized = false;

CCDGEmulator::CCDGEmulator()
{
    // Init calls virtual methods that the base leaves pure, so it can run only here, not in the
    // base constructor.
    Init();
}

CCDGEmulator::~CCDGEmulator()
{
    UnlockSurface();
}

void CCDGEmulator::InitPixelInfo()
{
    // Until a first lock has succeeded the flag stays clear, and GetPixelFromColor asks again at
    // each call.
    if (!m_pSurfaceDesc || !m_pSurfaceDesc->lpSurface)
        return;
    const DDPIXELFORMAT& format = m_pSurfaceDesc->ddpfPixelFormat;
    std::ranges::transform(std::array{format.dwRBitMask, format.dwGBitMask, format.dwBBitMask}, m_pixelInfo,
                           PixelInfoOf);
    m_bPixelInfoInitialized = true;
}

void CCDGEmulator::CreateSurface(bool)
{
    UnlockSurface();
    m_pSurface.Release();
    if (!(m_pSurface = MakeSurface(kScreenWidth, kScreenHeight)))
        return;

    // The description must exist before LockSurface is called: that calls ReadyScreen, which would
    // enter CreateSurface again, without end, while the pointer is null.
    m_pSurfaceDesc = std::make_unique<DDSURFACEDESC2>();
    LockSurface();
    // The display's format may have changed since the last surface.
    InitPixelInfo();
    // Needs the channel layout just read, and must come before PaintArea, which looks its pixels
    // up in this table.
    RecalcPixelColors();
    if (m_bSurfaceLocked)
        PaintArea(ScreenRect());

    m_pOutputSurface.Release();
    m_pOutputSurface = MakeSurface(m_nOutputWidth, m_nOutputHeight);
    FillSurface(m_pOutputSurface, 0);
    // The new surface has no border yet.
    m_bColorsChanged = true;
    // GetSurface blits from this surface, and DirectDraw refuses to blit from a locked one.
    UnlockSurface();
    SetDirty();
}

void CCDGEmulator::DestroySurface()
{
    // EndPack gets here while ProcessCommand holds m_lock, so the same thread must be able to take
    // it twice.
    const qx::ScopedLock lock(m_lock);
    UnlockSurface();
    m_pSurface.Release();
    // The missing description is what tells ReadyScreen to build the surfaces again.
    m_pSurfaceDesc.reset();
    m_pOutputSurface.Release();
    m_bColorsChanged = true;
    SetDirty();
}

void CCDGEmulator::ReadyScreen()
{
    if (!m_pSurfaceDesc)
        CreateSurface(false);
}

void CCDGEmulator::LockSurface()
{
    ReadyScreen();
    // A second call changes nothing. If the lock fails the flag stays false, and PaintArea then
    // skips the surface.
    if (m_pSurfaceDesc && !m_bSurfaceLocked)
        m_bSurfaceLocked = Lock(m_pSurface, *m_pSurfaceDesc);
}

void CCDGEmulator::UnlockSurface()
{
    if (std::exchange(m_bSurfaceLocked, false) && m_pSurface)
        m_pSurface->Unlock(nullptr);
}

void CCDGEmulator::BeginPack(const CCDGEmulatorPack& pack)
{
    // Locking also creates missing surfaces, which is the costly part. CountPack has already
    // counted this pack, so the first load of a run is seen here as 1.
    if (!IsColourLoad(pack.m_instruction) || m_nColorTableRun <= kLoadsAlwaysShown ||
        m_nColorTableRun % kLoadsBetweenShown == kLoadsAlwaysShown)
        LockSurface();
}

void CCDGEmulator::EndPack()
{
    UnlockSurface();
    // The surface holds finished pixels, not indexes, so new colours or a moved screen make all of
    // it stale.
    if (m_bColorTableLoaded)
        DestroySurface();
}

void CCDGEmulator::PaintArea(const CRect& area)
{
    // Within a pack the lock is already held and is kept for EndPack. For a pixel set from outside
    // a pack it is taken and given back here.
    const bool wasLocked = m_bSurfaceLocked;
    LockSurface();
    if (m_bSurfaceLocked)
    {
        const Plane screen(m_dibScreen);
        WritePixels(*m_pSurfaceDesc, area,
                    [&](int x, int y) { return m_dwPixelColors[screen.At(x, y) & kColourMask]; });
    }
    if (!wasLocked)
        UnlockSurface();
    SetDirty();
}

bool CCDGEmulator::DrawIndexes(const CRect& area, const BYTE* indexes)
{
    Plane(m_dibScreen).ForEach(area, [&](BYTE& stored, int, int) { stored = *indexes++; });
    PaintArea(area);
    // There is no mask to be narrowed, so no erased pixel is ever reported.
    return false;
}

void CCDGEmulator::FillArea(const CRect& area, BYTE index)
{
    Plane(m_dibScreen).Fill(area, index);
    PaintArea(area);
}

IDirectDrawSurface7* CCDGEmulator::GetSurface()
{
    // The flag is cleared only if the fill succeeded; otherwise the next call tries again.
    if (m_bColorsChanged && m_pOutputSurface && FillSurface(m_pOutputSurface, GetBorderPixel()))
        m_bColorsChanged = false;
    if (m_pSurface && m_pOutputSurface)
    {
        CRect source = GetVisibleRect();
        // The window of 288 x 192 lands at (16, 24) on 320 x 240. Both rectangles have the same
        // size, so nothing is stretched.
        CRect centred(CPoint((m_nOutputWidth - kWindowWidth) / 2, (m_nOutputHeight - kWindowHeight) / 2),
                      source.Size());
        m_pOutputSurface->Blt(&centred, m_pSurface, &source, DDBLT_WAIT, nullptr);
    }
    return m_pOutputSurface;
}

const CCDGEmulatorBase::GradientCurves& CCDGEmulator::GetGradientCurves()
{
    // One table for all emulators of this class, matching the static flag.
    static GradientCurves curves;
    return BuildOnce(curves, c_bGradientInitialized);
}

} // namespace CDGEmulatorDirectX
