/*
 * Opens two of the library's windows for real and operates them while the calls that show them are
 * still running. The settings dialog is driven by the callback of a ModalDriver, the progress
 * window by the sound's own beforeRead hook, which runs in the middle of the scan. Both tests go
 * through a cancelled and an uncancelled pass and compare what each one leaves behind.
 */
#include "MemorySound.h"

#include <quillex/audio/MP3OutFile.h>
#include <quillex/audio/PeakFile.h>
#include <quillex/resources/resource.h>
#include <support/Support.h>

#include <cstring>

using namespace test;

namespace
{

CString ItemText(HWND dialog, int id)
{
    return TextOf(::GetDlgItem(dialog, id));
}

} // namespace

TEST(MP3SettingsDialog, ChangesTheParametersOnlyWithOK)
{
    for (const int button : {IDCANCEL, IDOK})
    {
        BE_CONFIG config;
        CMP3OutFile::InitBEConfig(&config);
        config.format.LHV1.bEnableVBR = TRUE;
        config.format.LHV1.nVBRQuality = 2;
        BE_CONFIG expected = config;
        // After Cancel the config must equal the untouched copy. OK brings in what the driver does
        // below, where two steps to the left take 192 kbps to 128.
        if (button == IDOK)
        {
            expected.format.LHV1.dwBitrate = 128;
            expected.format.LHV1.nMode = 1;
            expected.format.LHV1.nQuality = 9;
        }

        const ModalDriver driver([&](HWND dialog) {
            EXPECT_EQ(TextOf(dialog), "MP3 encoder settings");
            EXPECT_EQ(ItemText(dialog, IDC_MP3_CBR_VALUE), "192 kbps");
            EXPECT_EQ(ItemText(dialog, IDC_MP3_VBR_VALUE), "7");
            EXPECT_EQ(ItemText(dialog, IDC_MP3_QUALITY), "Normal");
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDC_MP3_VBR_SLIDER)));

            for (int step = 0; step < 2; ++step)
                ::SendDlgItemMessageA(dialog, IDC_MP3_CBR_SLIDER, WM_KEYDOWN, VK_LEFT, 0);
            EXPECT_EQ(ItemText(dialog, IDC_MP3_CBR_VALUE), "128 kbps");
            ::SendDlgItemMessageA(dialog, IDC_MP3_MODE, CB_SELECTSTRING, -1, LPARAM("Joint Stereo"));
            ::SendDlgItemMessageA(dialog, IDC_MP3_QUALITY, CB_SELECTSTRING, -1, LPARAM("High"));
            Snapshot("mp3-settings", CaptureWindow(dialog));
            PressButton(dialog, button);
        });
        EXPECT_EQ(CMP3OutFile::EditParameters(&config, nullptr), button);
        // Every byte counts, so a change to a field that has no control in the dialog fails here
        // too.
        EXPECT_EQ(std::memcmp(&config, &expected, sizeof config), 0);
    }
}

TEST(PeakFileProgress, ShowsTheScanAndLetsTheUserCancelIt)
{
    // Reads of 4000 bytes split the 16,000 into four, and the hook sees the bar before each one,
    // hence 0, 25, 50 and 75 but no 100.
    const qx::ScopedValue limit(CPeakFile::c_nPFMaxInBufSize, 4000);
    for (const bool cancel : {false, true})
    {
        HostWindow main;
        const qx::ScopedValue mainWindow(AfxGetThread()->m_pMainWnd, &main);
        MemorySound sound(RandomBytes(16'000));
        std::vector<int> shown;
        sound.beforeRead = [&] {
            const HWND dialog = ::FindWindowA("#32770", "Cantivo");
            EXPECT_EQ(::GetWindow(dialog, GW_OWNER), main.m_hWnd);
            EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_STATUS), "Scanning file...");
            shown.push_back(::SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
            // The press comes in the hook of the second read, so 25 is still recorded and no third
            // read follows.
            if (cancel && shown.size() == 2)
                PressButton(dialog, IDCANCEL);
            return true;
        };
        EXPECT_EQ(CPeakFile().Create("a.wav", &sound, -1, true), cancel ? -1 : 1);
        EXPECT_EQ(shown, (cancel ? std::vector{0, 25} : std::vector{0, 25, 50, 75}));
        EXPECT_TRUE(main.IsWindowEnabled());
    }
}
