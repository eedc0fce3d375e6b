#pragma once

#include <quillex/cdg/Emulator.h>
#include <quillex/cdg/InputFile.h>

// Gives the screen of any moment of a song. It plays forward from where it stands, and for a jump goes back to one of
// the states that it has saved, every 5 seconds, on its way. One thread uses a renderer at a time.
class QUILLEX_API CCDGRenderer
{
public:
    CCDGRenderer();
    virtual ~CCDGRenderer();

    // Opens the named file, or uses `file`, which stays the caller's; isCdg then tells it from a disc image. An empty
    // name only closes the song.
    bool Open(const char* name, CFile* file = nullptr, bool isCdg = true);
    double GetDuration() const;
    // The emulator's picture of 300 x 216 pixels, valid until the next call.
    CDib* GetFrame(double seconds);

    CDGEmulator::CCDGEmulator m_emulator;

protected:
    CCDGInputFile m_file;
    // One slot for each second; slot s is the screen after 300 x s packs.
    std::vector<qx::UniqueMalloc<BYTE>> m_states;
    std::vector<int> m_stateSizes;
    // The time stops at the end of the song, while the pack goes on.
    double m_dCurrentTime = 0.0;
    int m_nCurrentPack = 0;

private:
    // The blobs of the last song, for the next one to write over: freed blocks this large go back to the system, and
    // every page of a new one is faulted in again.
    std::vector<qx::UniqueMalloc<BYTE>> m_spareStates;

    void Clear();
    void StoreFrame();
    void JumpTowards(int target);
    void PlayUpTo(int target);
};
