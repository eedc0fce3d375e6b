#include "Songs.h"

using namespace test;
using CDGEmulator::CCDGEmulator;

namespace
{

TEST(Frame, IsTheOutputItselfWhenNothingIsAdded)
{
    CCDGEmulator emulator;
    emulator.PrepareFrame();
    EXPECT_EQ(emulator.m_pFrame, &emulator.m_dibOutput);
    EXPECT_EQ(emulator.m_pFrameMask, nullptr);

    emulator.m_bMaskEnabled = true;
    emulator.m_nShadowRadius = 0;
    emulator.SettingsChanged();
    emulator.PrepareFrame();
    EXPECT_EQ(emulator.m_pFrame, &emulator.m_dibOutput);
    EXPECT_EQ(emulator.m_pFrameMask, &emulator.m_dibMask);
    EXPECT_FALSE(emulator.m_bOwnFrame || emulator.m_bOwnFrameMask);
}

TEST(Frame, CastsAShadowRightAndDownAndIsKeptUntilDirty)
{
    for (const int scale : {1, 2})
    {
        CCDGEmulator emulator;
        emulator.m_bHQX = scale == 2;
        emulator.m_nMaskRadius = 0;
        emulator.SettingsChanged();
        Play(emulator, Coloured().Tile(10, 5, 0, 1));
        emulator.PrepareFrame();

        const CDib& mask = *emulator.m_pFrameMask;
        const auto level = [&](int x, int y) {
            return mask.GetPixelAddress(x * scale, y * scale)[mask.GetBytesPerPixel() - 1];
        };
        EXPECT_EQ(emulator.m_pFrame->GetPixel(63 * scale, 66 * scale), kWhite);
        EXPECT_GT(level(67, 73), 0) << scale;
        EXPECT_EQ(level(57, 57), 0) << scale;
        EXPECT_EQ(emulator.m_pFrameMask == emulator.m_pFrame, scale == 2);

        emulator.ClearDirty();
        emulator.m_pFrame->Fill(kRed);
        emulator.PrepareFrame();
        EXPECT_EQ(emulator.m_pFrame->GetPixel(63 * scale, 66 * scale), kRed);
        emulator.SetDirty();
        emulator.PrepareFrame();
        EXPECT_EQ(emulator.m_pFrame->GetPixel(63 * scale, 66 * scale), kWhite);
    }
}

TEST(Frame, OfALyricPageIsUpscaledAndShaded)
{
    CCDGEmulator emulator;
    emulator.m_bHQX = emulator.m_bGradient = true;
    emulator.SettingsChanged();
    Play(emulator, demo::MakeLyricSong(7));
    emulator.PrepareFrame();
    Snapshot("cdg-finished-frame", *emulator.m_pFrame);
    EXPECT_EQ(emulator.m_pFrame->GetRect(), CRect(0, 0, 600, 432));
    EXPECT_EQ(emulator.m_pFrame->GetBitCount(), 32);
    EXPECT_EQ(emulator.m_lines.size(), 4u);
    EXPECT_GT(CountPixels(*emulator.m_pFrame, RGB(255, 255, 255)), 500);
}

TEST(Frame, OfATextLineHasAnOutlineAGradientAndAShadowAtTwiceTheRadius)
{
    CCDGEmulator emulator;
    emulator.m_bHQX = emulator.m_bGradient = true;
    emulator.SettingsChanged();
    // White columns 60 to 65 and rows 60 to 71 on blue; the widened mask makes it a line of rows 58 to 73, which the
    // 600 x 432 frame has in rows 116 to 147.
    Play(emulator, Coloured().Tile(10, 5, 0, 1));
    emulator.PrepareFrame();
    ASSERT_EQ(emulator.m_lines, (Lines{{58, 73}}));
    const CDib& frame = *emulator.m_pFrame;
    Snapshot("cdg-text-line-frame", frame);
    const auto pixel = [&](int x, int y) {
        const BYTE* const bytes = frame.GetPixelAddress(x, y);
        return std::pair(RGB(bytes[2], bytes[1], bytes[0]), bytes[3]);
    };

    // Row 130 is the line's row 14 of 32, which takes curve 45 (a factor of about 1.14) all along: the outline in the
    // blue of the background, two pixels on either side of the text, is opaque and brighter, and so is the text.
    EXPECT_EQ(pixel(110, 130), std::pair(kBlue, BYTE{0}));
    std::vector<std::pair<COLORREF, BYTE>> row;
    for (int x = 118; x < 134; ++x)
        row.push_back(pixel(x, 130));
    const std::pair outline(RGB(0, 0, 146), BYTE{255}), text(RGB(255, 255, 255), BYTE{255});
    std::vector expected(2, outline);
    expected.insert(expected.end(), 12, text);
    expected.insert(expected.end(), 2, outline);
    EXPECT_EQ(row, expected);
    // Down one column of the text: curves 15, 45 and 23 turn its 240 into 201, 255 and 212.
    EXPECT_EQ(pixel(124, 120), std::pair(RGB(201, 201, 201), BYTE{255}));
    EXPECT_EQ(pixel(124, 130), std::pair(RGB(255, 255, 255), BYTE{255}));
    EXPECT_EQ(pixel(124, 143), std::pair(RGB(212, 212, 212), BYTE{255}));
    // The shadow of radius 4 is moved 4 down and blurred over 4 more, so it ends below row 155; one of radius 2 would
    // end below row 151. It falls to the right and down only.
    EXPECT_EQ(pixel(124, 153).first, RGB(0, 0, 0));
    EXPECT_GT(pixel(124, 153).second, 0);
    EXPECT_EQ(pixel(124, 156), std::pair(kBlue, BYTE{0}));
    EXPECT_EQ(pixel(112, 152), std::pair(kBlue, BYTE{0}));
}

TEST(Gradient, FollowsItsProfileOverTheWholeWindow)
{
    CCDGEmulator emulator;
    CCDGEmulator::c_bGradientInitialized = false;
    CDib picture, mask;
    picture.Create(24, 300, 12);
    picture.Fill(RGB(200, 100, 0));
    mask.Create(8, 300, 12);
    mask.SetAlphaChannel(1);
    *mask.GetPixelAddress(5, 1) = 0;
    emulator.m_lines = {{1, 10}};
    emulator.ApplyGradientToLines(&picture, &mask, 1);

    // The ten rows use the curves 9, 18, 28, 38, 48, 57, 58, 37, 20 and 0.
    EXPECT_EQ(picture.GetPixel(293, 10), RGB(161, 80, 0));
    EXPECT_EQ(picture.GetPixel(0, 5), RGB(236, 118, 0));
    EXPECT_EQ(picture.GetPixel(0, 7), RGB(255, 128, 0));
    for (const CPoint untouched : {CPoint(294, 10), CPoint(5, 1), CPoint(0, 0), CPoint(0, 11)})
        EXPECT_EQ(picture.GetPixel(untouched.x, untouched.y), RGB(200, 100, 0));
    emulator.ApplyGradientToDib(&picture, &mask, CRect(-5, -5, INT_MAX, INT_MAX));
}

} // namespace
