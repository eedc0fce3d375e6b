// The table of contents of a disc, and its id.
#include "Protocol.h"

#include <mmsystem.h>

using namespace cddb;

namespace
{

// Each command leaves its result in the client's error code. Closing does not.
class CdDevice
{
public:
    explicit CdDevice(DWORD& error) : m_error(error) {}
    CdDevice(const CdDevice&) = delete;

    ~CdDevice()
    {
        if (m_id)
            ::mciSendCommandA(m_id, MCI_CLOSE, 0, 0);
    }

    bool Open(const char* drive)
    {
        MCI_OPEN_PARMSA open{.lpstrDeviceType = "cdaudio", .lpstrElementName = drive};
        if (!Send(MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE | (drive ? MCI_OPEN_ELEMENT : 0), &open))
            return false;
        m_id = open.wDeviceID;
        MCI_SET_PARMS settings{.dwTimeFormat = MCI_FORMAT_MSF};
        return Send(MCI_SET, MCI_SET_TIME_FORMAT, &settings);
    }

    // About a track, counted from 1, or about the disc.
    std::optional<DWORD> Status(DWORD item, int track = 0)
    {
        MCI_STATUS_PARMS status{.dwItem = item, .dwTrack = static_cast<DWORD>(track)};
        if (!Send(MCI_STATUS, MCI_STATUS_ITEM | (track ? MCI_TRACK : 0), &status))
            return {};
        return status.dwReturn;
    }

    bool HasAudioTrack(int tracks)
    {
        for (int track = 1; track <= tracks; ++track)
        {
            const auto type = Status(MCI_CDA_STATUS_TYPE_TRACK, track);
            if (!type || type == DWORD{MCI_CDA_TRACK_AUDIO})
                return type.has_value();
        }
        return false;
    }

private:
    bool Send(UINT command, DWORD flags, void* parameters)
    {
        m_error = ::mciSendCommandA(m_id, command, flags, reinterpret_cast<DWORD_PTR>(parameters));
        return m_error == 0;
    }

    DWORD& m_error;
    MCIDEVICEID m_id = 0;
};

CCDDBTrackPosition Unpacked(DWORD msf)
{
    return {MCI_MSF_MINUTE(msf), MCI_MSF_SECOND(msf), MCI_MSF_FRAME(msf)};
}

} // namespace

BOOL CCDDB::GetTrackPositions(Positions& positions, const char* drive)
{
    positions = {};
    CdDevice device(m_dwMCIError);
    const int tracks = device.Open(drive) ? device.Status(MCI_STATUS_NUMBER_OF_TRACKS).value_or(0) : 0;
    if (!device.HasAudioTrack(tracks))
        return FALSE;

    Positions found;
    found.SetSize(tracks + 1);
    for (int track = 1; track <= tracks; ++track)
    {
        const auto start = device.Status(MCI_STATUS_POSITION, track);
        if (!start)
            return FALSE;
        found[track - 1] = Unpacked(*start);
    }
    const auto lastLength = device.Status(MCI_STATUS_LENGTH, tracks);
    if (!lastLength)
        return FALSE;
    // MCI reports the last track one frame short. Disc ids depend on this.
    found[tracks] = CCDDBTrackPosition::FromFrames(found[tracks - 1].Frames() + Unpacked(*lastLength).Frames() + 1);
    positions = std::move(found);
    return TRUE;
}

int CCDDB::cddb_sum(int n)
{
    int sum = 0;
    for (unsigned rest = n; rest > 0; rest /= 10)
        sum += rest % 10;
    return sum;
}

DWORD CCDDB::ComputeDiscID(const Positions& positions)
{
    // 255, not 256: that is the published rule.
    constexpr DWORD kChecksumModulus = 255;
    const int tracks = positions.GetSize() - 1;
    const DWORD length = positions[tracks].Seconds() - positions[0].Seconds();
    DWORD sum = 0;
    for (int track = 0; track < tracks; ++track)
        sum += cddb_sum(positions[track].Seconds());
    return sum % kChecksumModulus << 24 | length << 8 | tracks;
}

BOOL CCDDB::ComputeDiscID(DWORD& discId, const char* drive)
{
    Positions positions;
    if (!GetTrackPositions(positions, drive))
        return FALSE;
    discId = ComputeDiscID(positions);
    return TRUE;
}

void CCDDB::GetCDROMDrives(CStringArray& drives)
{
    drives.RemoveAll();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
    {
        if (const CString drive = Formatted("%c:", letter); ::GetDriveTypeA(drive + '\\') == DRIVE_CDROM)
            drives.Add(drive);
    }
}
