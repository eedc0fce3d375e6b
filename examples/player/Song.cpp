/*
 * Turns a path into an open pair of karaoke graphics and sound, and can write a demo song to disk
 * to open the same way. The Song constructor has FindParts settle the two paths by extension, then
 * opens the sound twice and the graphics once. Any step that fails throws, so a constructed Song
 * has all its members open. Parts unpacked from a .zip exist only as long as the TempFolder passed
 * in.
 */
#include "Song.h"

#include <examples/song/SongWriter.h>

#include <shellapi.h>
#include <shlwapi.h>

#include <fstream>
#include <stdexcept>

namespace
{

constexpr int kDemoSeconds = 2 * demo::kSecondsPerPage;
// Sharing is needed because a Song holds the same sound file open twice.
constexpr int kReadMode = CFile::modeRead | CFile::shareDenyNone;

struct SongParts
{
    std::string graphicsPath;
    std::string soundPath;
};

bool Exists(const std::string& path)
{
    return ::PathFileExistsA(path.c_str());
}

// Ignores case, so SONG.CDG matches ".cdg". A path without an extension compares as an empty
// string.
bool HasExtension(const std::string& path, const char* extension)
{
    return ::lstrcmpiA(::PathFindExtensionA(path.c_str()), extension) == 0;
}

// Keeps the text up to the last extension's dot: "a\song.cdg" with ".mp3" gives "a\song.mp3".
// Without an extension the new one is simply appended.
std::string WithExtension(const std::string& path, const char* extension)
{
    return std::string(path.c_str(), static_cast<const char*>(::PathFindExtensionA(path.c_str()))) + extension;
}

std::string SoundBeside(const std::string& graphicsPath)
{
    // The order is the preference: an .mp3 wins when both exist.
    for (const char* extension : {".mp3", ".wav"})
    {
        if (const std::string path = WithExtension(graphicsPath, extension); Exists(path))
            return path;
    }
    throw std::runtime_error("there is no .mp3 or .wav beside " + graphicsPath);
}

std::unique_ptr<CSoundFile> OpenSound(const std::string& path)
{
    std::unique_ptr<CSoundFile> sound;
    if (HasExtension(path, ".bin"))
        sound = std::make_unique<CBinFile>();
    else
        sound = std::make_unique<CMediaFile>();
    if (!sound->Open(path.c_str(), kReadMode) || sound->GetLength() <= 0)
        throw std::runtime_error("there is no playable sound in " + path);
    return sound;
}

// Moves the files into the scratch folder, so that they go with it.
SongParts Unzip(const std::string& path, const TempFolder& scratch)
{
    CString graphics, sound;
    // The moves run only after a successful unpack. MoveFileA does not replace an existing file,
    // so a scratch folder takes one unpacked song.
    if (!CCDGUnzipper().UnzipZIP(path.c_str(), graphics, sound) ||
        !::MoveFileA(graphics, (scratch / "song.cdg").c_str()) || !::MoveFileA(sound, (scratch / "song.mp3").c_str()))
        throw std::runtime_error("cannot unpack a .cdg and an .mp3 from " + path);
    return {scratch / "song.cdg", scratch / "song.mp3"};
}

SongParts FindParts(const std::string& path, const TempFolder& scratch)
{
    if (!Exists(path))
        throw std::runtime_error("cannot find " + path);
    if (HasExtension(path, ".zip"))
        return Unzip(path, scratch);
    // One image supplies both halves, so both paths are the same.
    if (HasExtension(path, ".bin"))
        return {path, path};
    if (HasExtension(path, ".cdg"))
        return {path, SoundBeside(path)};
    // Anything else is taken for the sound. Whether the .cdg beside it exists shows only when the
    // constructor opens it.
    return {WithExtension(path, ".cdg"), path};
}

} // namespace

Song::Song(const std::string& path, const TempFolder& scratch)
{
    const SongParts parts = FindParts(path, scratch);
    sound = OpenSound(parts.soundPath);
    waveform = OpenSound(parts.soundPath);
    if (!graphics.Open(parts.graphicsPath.c_str()))
        throw std::runtime_error("cannot open the graphics " + parts.graphicsPath);
    if (graphics.GetDuration() <= 0)
        throw std::runtime_error("there are no graphics in " + parts.graphicsPath);
}

std::string WriteDemoSong(const TempFolder& folder)
{
    // Shares its stem with demo.wav, which is how SoundBeside finds the sound from the returned
    // path.
    const std::string graphicsPath = folder / "demo.cdg";
    std::ofstream graphics(graphicsPath, std::ios::binary);
    // The flush brings write errors into the stream state that is tested below, and puts the bytes
    // on disk before the path is returned.
    graphics << demo::MakeLyricSong(kDemoSeconds) << std::flush;

    std::vector<short> melody = demo::MakeMelody(kDemoSeconds);
    const int frames = static_cast<int>(melody.size());
    CWaveFile sound;
    const bool created = sound.Open((folder / "demo.wav").c_str(), CFile::modeCreate | CFile::modeReadWrite);
    sound.SetFormat({.wFormatTag = WAVE_FORMAT_PCM,
                     .nChannels = 1,
                     .nSamplesPerSec = demo::kMelodyRate,
                     .nAvgBytesPerSec = demo::kMelodyRate * sizeof(short),
                     .nBlockAlign = sizeof(short),
                     .wBitsPerSample = 16});
    // The tests stop at the first failure, so no samples are written unless both files were made.
    if (!graphics || !created || sound.Write(melody.data(), frames) != frames || !sound.Close())
        throw std::runtime_error("cannot write the demo song " + graphicsPath);
    return graphicsPath;
}

TempFolder::TempFolder()
{
    char parent[MAX_PATH + 1] = "";
    ::GetTempPathA(MAX_PATH, parent);
    // GetTempPathA ends its result with a backslash, so none is added. The process id keeps
    // running players apart, but two TempFolder objects in one process would share a folder.
    m_path = parent + ("quillex-player-" + std::to_string(::GetCurrentProcessId()));
    ::CreateDirectoryA(m_path.c_str(), nullptr);
}

TempFolder::~TempFolder()
{
    // The shell reads a list of paths that ends with two nulls: this one and the one from c_str().
    const std::string list = m_path + '\0';
    SHFILEOPSTRUCTA removal{.wFunc = FO_DELETE, .pFrom = list.c_str(), .fFlags = FOF_NO_UI};
    ::SHFileOperationA(&removal);
}

std::string TempFolder::operator/(const char* name) const
{
    return m_path + '\\' + name;
}
