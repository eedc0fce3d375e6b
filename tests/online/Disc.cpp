#include "Server.h"

#include <support/Imports.h>

using namespace test;

namespace
{

// A drive that holds the test disc, with a data track first. This machine has no real one.
struct ScriptedDrive
{
    static MCIERROR WINAPI Send(MCIDEVICEID, UINT command, DWORD_PTR, DWORD_PTR parameters)
    {
        constexpr DWORD kStarts[] = {0, MCI_MAKE_MSF(0, 2, 0), MCI_MAKE_MSF(5, 12, 40), MCI_MAKE_MSF(9, 30, 10)};
        auto* const status = reinterpret_cast<MCI_STATUS_PARMS*>(parameters);
        open = command != MCI_CLOSE;
        if (command == MCI_OPEN)
            reinterpret_cast<MCI_OPEN_PARMSA*>(parameters)->wDeviceID = 1;
        if (command != MCI_STATUS)
            return 0;
        status->dwReturn = status->dwItem == MCI_STATUS_NUMBER_OF_TRACKS ? 3
                           : status->dwItem == MCI_STATUS_POSITION       ? kStarts[status->dwTrack]
                           : status->dwItem == MCI_STATUS_LENGTH         ? MCI_MAKE_MSF(4, 34, 64)
                           : status->dwTrack == audioTrack               ? MCI_CDA_TRACK_AUDIO
                                                                         : MCI_CDA_TRACK_OTHER;
        return status->dwItem == failingItem ? MCIERR_HARDWARE : 0;
    }

    static inline bool open = false;
    static inline DWORD audioTrack = 2;
    static inline DWORD failingItem = 0;
};

TEST(Disc, HasTheIdOfItsPositions)
{
    CCDDB client;
    EXPECT_EQ(client.ComputeDiscID(DiscPositions()), kDiscId);
    EXPECT_THROW(client.ComputeDiscID(CCDDB::Positions()), CInvalidArgException*);

    DWORD id = 1;
    EXPECT_FALSE(client.ComputeDiscID(id, "C:"));
    EXPECT_EQ(id, 1u);
    EXPECT_GE(client.GetLastError(), DWORD{MCIERR_BASE});
    EXPECT_NE(client.GetErrorMessage(), "");
}

TEST(Disc, IsReadFromADrive)
{
    const qx::ScopedValue scripted(ImportOf(ScriptedDrive::Send, "winmm.dll", "mciSendCommandA"), ScriptedDrive::Send);
    CCDDB client;
    CCDDB::Positions positions;
    ASSERT_TRUE(client.GetTrackPositions(positions, "D:"));
    EXPECT_EQ(client.ComputeDiscID(positions), kDiscId);
    EXPECT_EQ(positions[3].Frames(), 63375);

    for (const auto& [audio, failing] : {std::pair{0, 0}, {2, MCI_STATUS_LENGTH}, {2, MCI_STATUS_NUMBER_OF_TRACKS}})
    {
        const qx::ScopedValue track(ScriptedDrive::audioTrack, audio), item(ScriptedDrive::failingItem, failing);
        EXPECT_FALSE(client.GetTrackPositions(positions, nullptr));
        EXPECT_TRUE(positions.IsEmpty());
        EXPECT_EQ(client.m_dwMCIError, failing ? DWORD{MCIERR_HARDWARE} : 0);
        EXPECT_FALSE(ScriptedDrive::open);
    }
}

UINT WINAPI DriveType(const char* root)
{
    return *root == 'D' || *root == 'F' ? DRIVE_CDROM : DRIVE_FIXED;
}

TEST(Disc, DrivesAreListedByLetter)
{
    const qx::ScopedValue scripted(ImportOf(DriveType, "kernel32.dll", "GetDriveTypeA"), DriveType);
    CStringArray drives;
    CCDDB().GetCDROMDrives(drives);
    EXPECT_EQ(Listed(drives), (std::vector<CString>{"D:", "F:"}));
}

} // namespace
