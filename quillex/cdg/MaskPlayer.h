#pragma once

#include "Emulator.h"
#include "InputFile.h"
#include "Screen.h"

namespace CDG
{

// Goes through a file with an emulator whose mask is exactly the screen's covered pixels, for scans and thumbprints.
class MaskPlayer : public CDGEmulator::CCDGEmulator
{
public:
    MaskPlayer()
    {
        m_bMaskEnabled = true;
        m_nMaskRadius = 0;
        // Stored thumbprints depend on this.
        m_bFollowOffsets = false;
        SettingsChanged();
    }

    bool Open(const char* name)
    {
        if (!m_file.Open(name, CFile::modeRead | CFile::shareDenyNone))
            return false;
        m_packCount = m_file.GetPackCount();
        return true;
    }

    bool ReadPack() { return m_file.GetNextPack(m_pack); }
    const CCDGEmulatorPack& Pack() const { return m_pack; }
    int PacksRead() const { return m_file.GetNextPackNumber(); }
    // The last pack but one stands for the end of the song, whatever its command.
    bool AtEnd() const { return PacksRead() == m_packCount - 1; }
    bool PackCounts() const { return m_pack.m_command == kGraphicsCommand || AtEnd(); }
    Plane Mask() const { return Plane(m_dibMask); }

private:
    CCDGInputFile m_file;
    CCDGEmulatorPack m_pack;
    int m_packCount = 0;
};

} // namespace CDG
