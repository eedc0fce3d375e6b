/*
 * Checks the CCDGEmulator that draws on DirectDraw surfaces, partly against the software one. The
 * emulator takes its DirectDraw object from the static c_pDD, where the fixture puts a wrapper
 * that passes CreateSurface on to the real object. Tests set the wrapper's fields before they
 * construct an emulator, then play packs and read the surface back through Shown. Where surfaces
 * are refused, the indexes have to stay right without them.
 */
#include "Songs.h"

using namespace test;
using CDGEmulatorDirectX::CCDGEmulator;

namespace
{

// Stands before the real object, to count surfaces, refuse some, or make them in 16 bits. The emulator calls only
// CreateSurface, so only that slot of the interface is filled.
struct DirectDrawWrapper
{
    // Called through the interface's table, so it needs the WINAPI convention and takes the object
    // as an explicit first argument.
    static HRESULT WINAPI CreateSurface(DirectDrawWrapper* self, DDSURFACEDESC2* asked, IDirectDrawSurface7** surface,
                                        IUnknown* outer)
    {
        // Counted before any refusal, so this is the number of screens asked for, not of those
        // made.
        self->screens += asked->dwWidth == 300;
        if (asked->dwWidth == self->refusedWidth)
            return DDERR_OUTOFVIDEOMEMORY;
        DDSURFACEDESC2 description = *asked;
        if (self->sixteenBits)
        {
            description.dwFlags |= DDSD_PIXELFORMAT;
            description.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
            // Masks for five bits of red, six of green and five of blue.
            description.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, {16}, {0xF800}, {0x07E0}, {0x001F}};
        }
        return self->real->CreateSurface(&description, surface, outer);
    }

    // Three methods of IUnknown come first, then Compact, CreateClipper and CreatePalette. The
    // empty slots before this one would crash if called.
    static constexpr int kCreateSurfaceSlot = 6;
    static inline decltype(&CreateSurface) slots[kCreateSurfaceSlot + 1] = {0, 0, 0, 0, 0, 0, CreateSurface};

    // Has to stay the first member, because a caller finds the method table through the first
    // pointer in the object.
    void* table = slots;
    CComPtr<IDirectDraw7> real;
    int screens = 0;
    DWORD refusedWidth = 0;
    bool sixteenBits = false;
};

struct DirectDraw : testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ(::DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&wrapper.real), IID_IDirectDraw7, nullptr),
                  DD_OK);
        ASSERT_EQ(wrapper.real->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        CCDGEmulator::c_pDD = reinterpret_cast<IDirectDraw7*>(&wrapper);
    }

    // The static pointer would otherwise outlive the wrapper, which goes with the fixture.
    void TearDown() override { CCDGEmulator::c_pDD = nullptr; }

    // Gives an empty CDib if there is no surface or no device context. The context is released
    // after the capture has been taken.
    static CDib Shown(CCDGEmulator& emulator)
    {
        emulator.ReadyScreen();
        IDirectDrawSurface7* const surface = emulator.GetSurface();
        HDC dc = nullptr;
        if (!surface || FAILED(surface->GetDC(&dc)))
            return {};
        const qx::ScopeExit release([&] { surface->ReleaseDC(dc); });
        return CaptureDC(dc, CRect(0, 0, 320, 240));
    }

    DirectDrawWrapper wrapper;
};

TEST_F(DirectDraw, ShowsWhatTheSoftwareEmulatorShowsInsideTheBorderColour)
{
    CCDGEmulator::c_pDD = wrapper.real;
    CCDGEmulator emulator;
    CDGEmulator::CCDGEmulator software;
    for (const std::string& song :
         {RandomSong(500, 2), SongWriter().Scroll(true, 0, 3, 5).Tile(7, 7, 2, 3).Bytes(), demo::MakeLyricSong(6)})
    {
        Play(emulator, song);
        Play(software, song);
        software.ReadyScreen();
        const CDib shown = Shown(emulator);
        ASSERT_EQ(shown.GetWidth(), 320);
        Snapshot("cdg-directdraw", shown);
        // The 288 by 192 window is centred in 320 by 240, hence its origin at (16, 24) and the 24
        // rows of border above it.
        EXPECT_TRUE(WindowOf(shown, {16, 24}) == WindowOf(software.m_dibOutput));
        EXPECT_EQ(CountPixels(shown, software.GetBorderPixel(), CRect(0, 0, 320, 24)), 320 * 24);
    }

    emulator.SettingsChanged();
    EXPECT_EQ(Shown(emulator).GetPixel(319, 239), software.GetBorderPixel());
    // A scroll leaves no current surface until the screen is readied again.
    Play(emulator, SongWriter().Scroll(true, 0, 0x10, 0));
    EXPECT_EQ(emulator.GetSurface(), nullptr);
}

TEST_F(DirectDraw, PacksColoursForSixteenBits)
{
    wrapper.sixteenBits = true;
    CCDGEmulator emulator;
    Play(emulator, Coloured().Tile(1, 1, 0, 2));
    // White is 240 in each channel: 240 / 8 = 30 for red and blue and 240 / 4 = 60 for green,
    // packed as 0xF79E.
    EXPECT_EQ(emulator.m_dwPixelColors[1], 0xF79Eu);
    // Masked, because the low bits depend on how five or six bits are widened to eight. Tile (1,
    // 1) starts at (6, 12) on the screen and at (16, 24) here.
    EXPECT_EQ(Shown(emulator).GetPixel(16, 24) & 0xF0F0F0, kRed);
    EXPECT_EQ(Shown(emulator).GetPixel(22, 24) & 0xF0F0F0, kBlue);
}

TEST_F(DirectDraw, MakesFewSurfacesWhileColoursCycle)
{
    CCDGEmulator emulator;
    // Dropped first, so that the count includes the surface needed to start again.
    emulator.DestroySurface();
    wrapper.screens = 0;
    for (int load = 0; load < 60; ++load)
        Play(emulator, Coloured());
    EXPECT_EQ(wrapper.screens, 3);
}

TEST_F(DirectDraw, PlaysIntoTheIndexesWithoutSurfaces)
{
    // Refuses the output surface, then the screen surface; in the last round there is no
    // DirectDraw object at all.
    for (const DWORD refused : {320, 300, 0})
    {
        wrapper.refusedWidth = refused;
        if (refused == 0)
            CCDGEmulator::c_pDD = nullptr;
        CCDGEmulator emulator;
        emulator.m_bGradient = true;
        emulator.m_bHQX = refused == 0;
        emulator.SettingsChanged();
        Play(emulator, Coloured().Preset(1).Tile(1, 1, 0, 2));
        emulator.PrepareFrame();
        EXPECT_EQ(emulator.GetSurface(), nullptr);
        EXPECT_EQ(IndexAt(emulator, 6, 12), 2);
        EXPECT_EQ(emulator.m_pFrame->GetHeader(), nullptr);
    }
}

} // namespace
