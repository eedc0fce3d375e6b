#include "KmaFile.h"

#include <quillex/foundation/CDGFormat.h>
#include <quillex/foundation/Paths.h>

#include <algorithm>

namespace
{

struct Header
{
    BYTE unused[165];
    BYTE familyTag;
    BYTE familyVersion;
    BYTE version;
    BYTE unusedAfterVersion;
    signed char variant;
    BYTE unusedAfterVariant[70];
    // Decimal texts, which need not be terminated.
    char audioSize[8];
    char graphicsSize[8];
};
static_assert(sizeof(Header) == 256 && offsetof(Header, variant) == 169 && offsetof(Header, audioSize) == 240);

enum Variant
{
    kInterleaved = 1,
    kSequential = 3,
    kSequentialToo = 4,
    kSplitBySeparator = 5,
    kZip = 6
};

constexpr BYTE kFamilyTag = 0x40;
constexpr BYTE kFamilyVersion = 3;
constexpr std::string_view kSeparator = "FEEDFACE";
constexpr int kChunkBytes = 13 * CDG::kImageBytesPerSector;
// Nothing of this size or more is read into memory.
constexpr ULONGLONG kTooLarge = 50'000'000;
constexpr double kGraphicsBytesPerSecond = CDG::kPacksPerSecond * CDG::kPackBytes;
constexpr double kLongestSong = 1000.0;

constexpr int kDone = 1;
constexpr int kFailed = -1;

int SizeIn(const char (&text)[8])
{
    return std::atoi(CString(text, sizeof text));
}

// An open container, just behind its header. Whatever is wrong with it is thrown as a CFileException.
class Container
{
public:
    explicit Container(const char* path) : m_file(path, CFile::modeRead | CFile::shareDenyWrite)
    {
        Require(m_file.Read(&header, sizeof header) == sizeof header);
        audioLeft = SizeIn(header.audioSize);
        graphicsLeft = SizeIn(header.graphicsSize);
        Require(audioLeft >= 0 && graphicsLeft >= 0);
    }

    static void Require(bool holds)
    {
        if (!holds)
            AfxThrowFileException(CFileException::invalidFile);
    }

    bool HasVariantVersion() const { return header.version == 1 || header.version == 3; }

    bool IsInterleaved() const
    {
        const bool inFamily = header.familyTag == kFamilyTag && header.familyVersion == kFamilyVersion;
        return !(HasVariantVersion() || inFamily) || header.variant == kInterleaved;
    }

    ULONGLONG PayloadSize() const { return m_file.GetLength() - sizeof header; }

    // Copies the next chunk of a part that has `left` bytes to go.
    void CopyChunk(int& left, CFile& target, std::string_view droppedPrefix = {})
    {
        const UINT wanted = std::min(left, kChunkBytes);
        const UINT read = m_file.Read(m_chunk.data(), wanted);
        std::string_view bytes(m_chunk.data(), read);
        if (bytes.starts_with(droppedPrefix))
            bytes.remove_prefix(droppedPrefix.size());
        target.Write(bytes.data(), bytes.size());
        Require(read == wanted);
        left -= wanted;
    }

    std::string ReadPayload()
    {
        Require(PayloadSize() < kTooLarge);
        std::string payload(PayloadSize(), '\0');
        Require(m_file.Read(payload.data(), payload.size()) == payload.size());
        return payload;
    }

    Header header;
    int audioLeft;
    int graphicsLeft;

private:
    CFile m_file;
    std::vector<char> m_chunk = std::vector<char>(kChunkBytes);
};

CFile CreateOutput(const char* path)
{
    return CFile(path, CFile::modeCreate | CFile::modeReadWrite);
}

// Sound comes before the last separator, and graphics after it.
std::pair<std::string_view, std::string_view> Split(std::string_view payload)
{
    const size_t at = payload.rfind(kSeparator);
    Container::Require(at != std::string_view::npos && at > 0);
    return {payload.substr(0, at), payload.substr(at + kSeparator.size())};
}

void UnpackInterleaved(Container& container, CFile audio, CFile graphics)
{
    while (container.audioLeft > 0 || container.graphicsLeft > 0)
    {
        container.CopyChunk(container.graphicsLeft, graphics);
        container.CopyChunk(container.audioLeft, audio);
    }
}

void UnpackSequential(Container& container, CFile audio, CFile graphics)
{
    while (container.audioLeft > 0)
        container.CopyChunk(container.audioLeft, audio);
    container.CopyChunk(container.graphicsLeft, graphics, kSeparator);
    while (container.graphicsLeft > 0)
        container.CopyChunk(container.graphicsLeft, graphics);
}

void UnpackSplit(Container& container, CFile audio, CFile graphics)
{
    const std::string payload = container.ReadPayload();
    const auto [sound, packs] = Split(payload);
    audio.Write(sound.data(), sound.size());
    graphics.Write(packs.data(), packs.size());
}

int UnpackByVariant(Container& container, CString& audioPath, const CString& cdgPath)
{
    switch (container.header.variant)
    {
    case kSequential:
    case kSequentialToo:
        UnpackSequential(container, CreateOutput(audioPath), CreateOutput(cdgPath));
        return kDone;
    case kSplitBySeparator:
        audioPath = ReplaceFileExtension(audioPath, "mp3");
        UnpackSplit(container, CreateOutput(audioPath), CreateOutput(cdgPath));
        return kDone;
    default:
        return kFailed;
    }
}

} // namespace

int UnpackKMAFile(CString kmaPath, CString& audioPath, CString& cdgPath)
{
    return AfxCallGuarded(kFailed, [&] {
        Container container(kmaPath);
        if (!container.IsInterleaved())
            return UnpackByVariant(container, audioPath, cdgPath);
        UnpackInterleaved(container, CreateOutput(audioPath), CreateOutput(cdgPath));
        return kDone;
    });
}

int UnpackKMAFile2(CString kmaPath, CString& audioPath, CString& cdgPath)
{
    return AfxCallGuarded(kFailed, [&] {
        Container container(kmaPath);
        return UnpackByVariant(container, audioPath, cdgPath);
    });
}

bool IsKMAZIP(CString kmaPath, CString zipPath)
{
    bool isZip = false;
    AfxCallGuarded([&] {
        Container container(kmaPath);
        isZip = container.header.variant == kZip;
        if (!isZip || container.PayloadSize() == 0 || container.PayloadSize() + sizeof(Header) >= kTooLarge)
            return;
        const std::string archive = container.ReadPayload();
        CreateOutput(zipPath).Write(archive.data(), archive.size());
    });
    return isZip;
}

double GetKMAPlayingTime(CString kmaPath)
{
    double seconds = 0;
    AfxCallGuarded([&] {
        Container container(kmaPath);
        if (const double declared = container.graphicsLeft / kGraphicsBytesPerSecond; declared <= kLongestSong)
            seconds = declared;
        if (container.HasVariantVersion() && container.header.variant == kSplitBySeparator)
            seconds = Split(container.ReadPayload()).second.size() / kGraphicsBytesPerSecond;
    });
    return seconds;
}
