#pragma once

#include <quillex/quillex.h>

#include <memory>
#include <string>

// A folder of this process's own, deleted at the end of the scope.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    ~TempFolder();

    std::string operator/(const char* name) const;

private:
    std::string m_path;
};

// The two halves of a karaoke song, both open.
class Song
{
public:
    // Takes a .cdg, the .mp3 or .wav beside one, a .bin image, or a .zip, which is unpacked into the scratch folder.
    // Throws a std::runtime_error that says what is wrong.
    Song(const std::string& path, const TempFolder& scratch);

    CCDGRenderer graphics;
    std::unique_ptr<CSoundFile> sound;
    // The same sound for the waveform, which moves the read position as it draws.
    std::unique_ptr<CSoundFile> waveform;
};

// Gives the path to open.
std::string WriteDemoSong(const TempFolder& folder);
