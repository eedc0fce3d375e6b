// The walk over the frame headers of an MPEG audio file.
#include <quillex/audio/MP3Info.h>

#include "Mp3Frames.h"

#include <platform/base/ByteReader.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{

constexpr int kHeaderBytes = 4;
constexpr DWORD kSync = 0xFFE00000;
constexpr int kMostSlides = 100'000;
constexpr int kSearchBlockBytes = 4096;
// Longer than any frame, of any version, layer and rate.
constexpr int kLongestFrameBytes = 8000;

// A frame header as a number, from its lowest bit up.
struct FrameHeader
{
    DWORD emphasis : 2;
    DWORD original : 1;
    DWORD copyrighted : 1;
    DWORD modeExtension : 2;
    DWORD channelMode : 2;
    DWORD privateBit : 1;
    DWORD padding : 1;
    DWORD sampleRate : 2;
    DWORD bitRate : 4;
    DWORD unprotected : 1;
    DWORD layer : 2;
    DWORD version : 2;
    DWORD sync : 11;
};

constexpr int kVersions[] = {CMP3Info::kMpeg25, 0, CMP3Info::kMpeg2, CMP3Info::kMpeg1};
constexpr int kLayers[] = {0, 3, 2, 1};

// In kbit/s, by layer and index. 0 stands for the free format and for what is reserved.
constexpr short kMpeg1BitRates[4][16] = {{},
                                         {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
constexpr short kMpeg2BitRates[4][16] = {{},
                                         {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
// By version and index.
constexpr int kSampleRates[4][4] = {{}, {11'025, 12'000, 8'000}, {22'050, 24'000, 16'000}, {44'100, 48'000, 32'000}};

constexpr int kId3v2HeaderBytes = 10;
constexpr BYTE kId3v2HasFooter = 0x10;

// Layer I measures its frames and their padding in slots of four bytes, the other layers in bytes.
int SlotBytes(int layer)
{
    return layer == 1 ? 4 : 1;
}

// The slots of a frame for each kbit/s, at a sample rate of one a second; half as many in MPEG-2 layer III, whose
// frames hold half the samples.
int SlotsPerKbit(int version, int layer)
{
    if (layer == 1)
        return 12'000;
    return layer == 3 && version != CMP3Info::kMpeg1 ? 72'000 : 144'000;
}

int FrameBytes(int version, int layer, int bitRate, int sampleRate, int padding)
{
    return (bitRate * SlotsPerKbit(version, layer) / sampleRate + padding) * SlotBytes(layer);
}

// The bit rate in kbit/s that frames of this length, less their padding, stand for; FrameBytes the other way round.
int FreeFormatBitRate(int version, int layer, int bytes, int sampleRate)
{
    return bytes / SlotBytes(layer) * sampleRate / SlotsPerKbit(version, layer);
}

int ReadSome(HANDLE file, void* buffer, int count)
{
    DWORD read = 0;
    return ::ReadFile(file, buffer, count, &read, nullptr) ? read : 0;
}

// The whole size of an ID3v2 tag at the file's position; 0 when there is none.
LONG ReadId3v2Size(HANDLE file)
{
    BYTE header[kId3v2HeaderBytes];
    qx::ByteReader reader(qx::AsBytes(header, ReadSome(file, header, sizeof header)));
    const qx::Bytes id = reader.Take(3);
    reader.Skip(2); // The version.
    const BYTE flags = reader.U8();
    const qx::Bytes digits = reader.Take(4);
    if (!reader.Ok() || std::memcmp(id.data(), "ID3", id.size()) != 0)
        return 0;

    // Seven bits to a byte, so that the size never looks like a sync.
    LONG size = 0;
    for (const BYTE digit : digits)
    {
        if (digit > 0x7F)
            return 0;
        size = size << 7 | digit;
    }
    return size + kId3v2HeaderBytes * (flags & kId3v2HasFooter ? 2 : 1);
}

void SeekPastId3v2Tags(HANDLE file)
{
    LARGE_INTEGER start{};
    for (LONG size = 1; size > 0;)
    {
        size = ReadId3v2Size(file);
        start.QuadPart += size;
        if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
            return;
    }
}

__int64 FilePosition(HANDLE file)
{
    LARGE_INTEGER position{};
    ::SetFilePointerEx(file, {}, &position, FILE_CURRENT);
    return position.QuadPart;
}

bool HasSync(DWORD header)
{
    return (header & kSync) == kSync;
}

// The bytes of a padding slot.
int PaddingBytes(int layer, int padding)
{
    return padding * SlotBytes(layer);
}

// A stream of the free format names no bit rate; its frames all have one length, less a padding slot, which is the
// distance from a frame to the next header alike in all but its padding. The file stands just after the header, and
// is left there. 0 when no such header follows within the longest frame.
int FreeFormatBytes(HANDLE file, DWORD header, int layer, int padding)
{
    // Sync, version, layer, protection, bit rate and sample rate.
    constexpr DWORD kSameStream = 0xFFFFFC00;
    // Beyond the header and the shortest side information.
    constexpr int kShortestFrameBytes = 21;
    const __int64 start = FilePosition(file);
    std::vector<BYTE> bytes(kLongestFrameBytes);
    bytes.resize(ReadSome(file, bytes.data(), kLongestFrameBytes));
    LARGE_INTEGER back{};
    back.QuadPart = start;
    ::SetFilePointerEx(file, back, nullptr, FILE_BEGIN);
    for (size_t at = kShortestFrameBytes - kHeaderBytes; at + kHeaderBytes <= bytes.size(); ++at)
    {
        const DWORD next =
            static_cast<DWORD>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        if ((next & kSameStream) == (header & kSameStream))
            return static_cast<int>(at) + kHeaderBytes - PaddingBytes(layer, padding);
    }
    return 0;
}

// Shifts the file's next bytes into the header until it has a sync.
bool SlideToSync(HANDLE file, DWORD& header)
{
    BYTE block[kSearchBlockBytes];
    for (int slides = kMostSlides; slides > 0; slides -= kSearchBlockBytes)
    {
        const int read = ReadSome(file, block, std::min(slides, kSearchBlockBytes));
        for (int index = 0; index < read; ++index)
        {
            header = header << 8 | block[index];
            if (HasSync(header))
            {
                ::SetFilePointer(file, index + 1 - read, nullptr, FILE_CURRENT);
                return true;
            }
        }
        if (read < kSearchBlockBytes)
            break;
    }
    return false;
}

constexpr int kMono = 3;
// Where the tag of a Xing frame lies behind the side information, which is shorter for one channel and for the
// low-sampling-rate versions. A VBRI frame has its tag at one place.
constexpr int kXingOffsets[2][2] = {{kHeaderBytes + 17, kHeaderBytes + 9}, {kHeaderBytes + 32, kHeaderBytes + 17}};
constexpr int kVbriOffset = kHeaderBytes + 32;
constexpr int kVbriFramesOffset = 14;
constexpr DWORD kXingHasFrames = 0x1;
constexpr DWORD kXingHasBytes = 0x2;
constexpr DWORD kXingHasToc = 0x4;
constexpr DWORD kXingHasQuality = 0x8;
constexpr int kXingFieldBytes = 4;
constexpr int kXingTocBytes = 100;
// Behind the Xing fields LAME names itself, and tells further on how many samples of silence it put before and after
// the sound, in 12 bits each, which the decoder leaves out. FFmpeg writes the same fields under its own names. The
// splitter never sees this frame, so the library leaves the padding out itself, for each of these encoders alike.
constexpr int kEncoderNameBytes = 9;
constexpr std::string_view kPaddingEncoders[] = {"LAME", "Lavf", "Lavc"};
constexpr size_t kEncoderIdBytes = 4;
constexpr int kEncoderPaddingOffset = 21;
constexpr int kEncoderPaddingBytes = 3;
constexpr int kVbrProbeBytes = 192;
// Of any version and layer, in bits per second.
constexpr __int64 kLowestBitRate = 8000;
// A stream begins where one frame follows another.
constexpr int kLeastSoundFrames = 2;

int SamplesPerFrame(int version, int layer)
{
    if (layer == 1)
        return 384;
    return layer == 3 && version != CMP3Info::kMpeg1 ? 576 : 1152;
}

bool HasTag(qx::Bytes frame, size_t offset, const char* tag)
{
    return offset + kHeaderBytes <= frame.size() && std::memcmp(frame.data() + offset, tag, kHeaderBytes) == 0;
}

struct VbrFrame
{
    // Frames of sound, of which the first frame is none.
    __int64 frames;
    // The samples of silence that the encoder added before and after the sound, which a decoder leaves out.
    int before;
    int after;
};

// The reader stands behind the Xing fields.
std::pair<int, int> EncoderPadding(qx::ByteReader reader)
{
    const qx::Bytes name = reader.Take(kEncoderNameBytes);
    reader.Skip(kEncoderPaddingOffset - kEncoderNameBytes);
    const qx::Bytes padding = reader.Take(kEncoderPaddingBytes);
    if (!reader.Ok())
        return {};
    const std::string_view id(reinterpret_cast<const char*>(name.data()), kEncoderIdBytes);
    if (std::find(std::begin(kPaddingEncoders), std::end(kPaddingEncoders), id) == std::end(kPaddingEncoders))
        return {};
    // The decoder's synthesis lags by this much more, which the encoder counted in its padding at the end.
    constexpr int kSynthesisDelay = 529;
    const int before = padding[0] << 4 | padding[1] >> 4;
    const int after = (padding[1] & 0x0F) << 8 | padding[2];
    // A decoder drops nothing at the end when the padding there is shorter than that lag.
    return {before + kSynthesisDelay, std::max(after - kSynthesisDelay, 0)};
}

// What a Xing or VBRI frame tells of the sound; it holds none itself. Nothing when the first frame is an ordinary one.
std::optional<VbrFrame> ReadVbrFrame(qx::Bytes frame, int walked)
{
    const auto header = std::bit_cast<FrameHeader>(qx::ByteReader(frame).U32BigEndian());
    const int offset = kXingOffsets[kVersions[header.version] == CMP3Info::kMpeg1][header.channelMode == kMono];
    if (HasTag(frame, offset, "Xing") || HasTag(frame, offset, "Info"))
    {
        qx::ByteReader reader(frame.subspan(offset + kHeaderBytes));
        const DWORD flags = reader.U32BigEndian();
        const std::optional<DWORD> count = flags & kXingHasFrames ? std::optional(reader.U32BigEndian()) : std::nullopt;
        if (!reader.Ok())
            return VbrFrame{walked - 1, 0, 0};
        reader.Skip((flags & kXingHasBytes ? kXingFieldBytes : 0) + (flags & kXingHasToc ? kXingTocBytes : 0) +
                    (flags & kXingHasQuality ? kXingFieldBytes : 0));
        const auto [before, after] = EncoderPadding(reader);
        return VbrFrame{count.value_or(walked - 1), before, after};
    }
    if (HasTag(frame, kVbriOffset, "VBRI"))
    {
        qx::ByteReader reader(frame.subspan(kVbriOffset));
        reader.Skip(kVbriFramesOffset);
        const DWORD count = reader.U32BigEndian();
        return VbrFrame{reader.Ok() ? count : walked - 1, 0, 0};
    }
    return std::nullopt;
}

// The bytes of the first frame, from its header on.
std::vector<BYTE> ReadFirstFrame(const char* path)
{
    const qx::UniqueHandle file(
        ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return {};
    SeekPastId3v2Tags(file.Get());
    DWORD header = 0;
    if (!SlideToSync(file.Get(), header))
        return {};
    std::vector<BYTE> frame(kVbrProbeBytes);
    for (int index = 0; index < kHeaderBytes; ++index)
        frame[index] = static_cast<BYTE>(header >> (8 * (kHeaderBytes - 1 - index)));
    frame.resize(kHeaderBytes + ReadSome(file.Get(), frame.data() + kHeaderBytes, kVbrProbeBytes - kHeaderBytes));
    return frame;
}

// The frames that follow one another without a gap, as one run of bytes each.
std::vector<Mp3Run> FrameRuns(const std::vector<__int64>& starts, const std::vector<__int64>& ends)
{
    std::vector<Mp3Run> runs;
    __int64 inView = 0;
    for (size_t index = 0; index < starts.size(); ++index)
    {
        if (runs.empty() || runs.back().fileStart + runs.back().bytes != starts[index])
            runs.push_back({starts[index], inView, 0});
        runs.back().bytes += ends[index] - starts[index];
        inView += ends[index] - starts[index];
    }
    return runs;
}

} // namespace

std::optional<Mp3Extent> MeasureMp3(const char* path)
{
    CMP3Info info;
    std::vector<__int64> starts, ends;
    __int64 tagsEnd = 0;
    {
        const qx::UniqueHandle file(
            ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return std::nullopt;
        SeekPastId3v2Tags(file.Get());
        tagsEnd = FilePosition(file.Get());
        info.WalkFrames(file.Get(), &starts, &ends);
    }
    const CMP3Info::Stream& stream = info.m_stream;
    // A file cut off inside its first frame still says what it would have held.
    if ((stream.frames == 0 && !stream.reachedEnd) || stream.layer == 0 || stream.sampleRate == 0)
        return std::nullopt;

    const std::vector<BYTE> first = ReadFirstFrame(path);
    const std::optional<VbrFrame> vbrFrame = first.empty() ? std::nullopt : ReadVbrFrame(first, stream.frames);
    VbrFrame counted = vbrFrame.value_or(VbrFrame{stream.frames, 0, 0});
    // The frames decide, whatever the count says. Of a download cut short the tag still counts every frame, and the
    // silence at the end is gone with them; a count of 0, or one beyond the frames, tells nothing of the end either.
    if (const __int64 walked = stream.frames - 1;
        vbrFrame && counted.frames != walked && (stream.reachedEnd || counted.frames < walked))
        counted = {std::max<__int64>(walked, 0), counted.before,
                   counted.frames > 0 && counted.frames < walked ? counted.after : 0};
    // A lone frame of sound behind the tags cannot be told from bytes that happen to look like a frame, and no decoder
    // takes it for a stream; a cut frame holds no sound, and a Xing frame none of its own. So such a file holds
    // nothing to play.
    const bool soundless = stream.reachedEnd && !starts.empty() && starts.front() == tagsEnd &&
                           stream.frames - (vbrFrame ? 1 : 0) < kLeastSoundFrames;
    if (soundless)
        counted = {};
    // Between the frames of a true MP3 lie only tags; in other files bytes that happen to look like a frame have long
    // stretches between them. The Xing frame counts, and the tags before the frames do not, so that a long tag before
    // a few frames does not leave the name to decide.
    __int64 joined = 0;
    for (size_t index = 1; index < starts.size(); ++index)
        joined += starts[index] - starts[index - 1] <= kLongestFrameBytes ? starts[index] - starts[index - 1] : 0;
    // Where the walk stopped early, at a long stretch of other bytes or at a change of rate, the frames before it tell:
    // those of a true MP3 follow one another end to start, from right behind its tags, which bytes that look like a
    // frame here and there never do for long. A container's audio, many frames to a chunk, chains as well, but behind
    // the container's header; and there the walk soon stops, at a chance header of another rate in the video.
    constexpr int kChainedFrames = 4;
    __int64 chained = 0;
    int chainedFrames = 0;
    for (size_t index = 0; index < starts.size(); ++index)
        if (index == 0 || starts[index] == ends[index - 1])
            chained += ends[index] - starts[index], ++chainedFrames;
    const bool chainedUntilStop = !ends.empty() && starts.front() == tagsEnd && chainedFrames >= kChainedFrames &&
                                  chained * 2 > ends.back() - tagsEnd;
    if (vbrFrame && !starts.empty())
    {
        starts.erase(starts.begin());
        ends.erase(ends.begin());
    }

    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ::GetFileAttributesExA(path, GetFileExInfoStandard, &attributes);
    const __int64 bytes = (static_cast<__int64>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    const int frameSamples = SamplesPerFrame(stream.version, stream.layer);
    // The trim never takes more than the frames hold.
    const __int64 whole = counted.frames * frameSamples;
    const __int64 before = std::min<__int64>(counted.before, whole);
    const __int64 sampleFrames = whole - before - std::min<__int64>(counted.after, whole - before);
    // Every byte at the lowest bit rate.
    const __int64 mostFrames = std::max(sampleFrames, bytes * CHAR_BIT * stream.sampleRate / kLowestBitRate);
    // And a true MP3 begins with a frame, behind its tags; a cut frame at the end is none.
    if (!ends.empty())
        joined += ends.back() - starts.back();
    const __int64 span = (stream.cutShort && !ends.empty() ? ends.back() : bytes) - tagsEnd;
    const bool mostlyFrames =
        !starts.empty() && starts.front() - tagsEnd <= kLongestFrameBytes && (joined * 2 > span || chainedUntilStop);
    std::vector<Mp3Run> runs = FrameRuns(starts, ends);
    // Where the walk gave up, the rest of the file is passed on as it stands, for the splitter to search.
    if (!stream.reachedEnd && !runs.empty())
        runs.back().bytes = std::max(runs.back().bytes, bytes - runs.back().fileStart);
    return Mp3Extent{sampleFrames, stream.sampleRate, mostFrames,        frameSamples,    counted.before,
                     mostlyFrames, stream.reachedEnd, std::move(starts), std::move(runs), soundless};
}

CMP3Info::CMP3Info(CString path)
{
    if (!path.IsEmpty())
        Open(path);
}

CMP3Info::~CMP3Info() = default;

void CMP3Info::Clear()
{
    m_szFileName.Empty();
    m_nValidity = 0;
    m_tag = {};
    m_stream = {};
}

int CMP3Info::Open(CString path)
{
    Clear();
    const qx::UniqueHandle file(
        ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return FALSE;
    SeekPastId3v2Tags(file.Get());
    WalkFrames(file.Get());
    ReadTag(file.Get());
    m_szFileName = path;
    return TRUE;
}

void CMP3Info::WalkFrames(HANDLE file, std::vector<__int64>* starts, std::vector<__int64>* ends)
{
    Stream& stream = m_stream;
    LARGE_INTEGER fileBytes{};
    ::GetFileSizeEx(file, &fileBytes);
    __int64 bitRateSum = 0;
    double seconds = 0;
    int skip = 0;
    bool cutShort = false;
    bool rateChanged = false;
    // The length of every frame of a free-format stream, less its padding, once the first has told it.
    int freeBytes = 0;
    for (DWORD bits; GetNextFrameHeader(file, bits, skip);)
    {
        const auto header = std::bit_cast<FrameHeader>(bits);
        if (stream.frames == 0)
        {
            stream.version = kVersions[header.version];
            stream.layer = kLayers[header.layer];
            stream.hasCrc = !header.unprotected;
        }
        int bitRate = (stream.version == kMpeg1 ? kMpeg1BitRates : kMpeg2BitRates)[stream.layer][header.bitRate];
        // A count for playing knows the frames of a stream in the free format too, as decoders do; such a header
        // among the frames of another stream is none.
        const bool freeFormat = starts && header.bitRate == 0 && stream.layer != 0 && (stream.frames == 0 || freeBytes);
        if (bitRate == 0 && !freeFormat)
            continue;
        const int sampleRate = kSampleRates[stream.version][header.sampleRate];
        // A decoder plays a stream at the rate that it began with, and ends where that changes.
        if ((rateChanged = starts && stream.frames > 0 && sampleRate != stream.sampleRate))
            break;
        if (sampleRate)
            stream.sampleRate = sampleRate;
        if (stream.sampleRate == 0)
            continue;
        if (freeFormat && freeBytes == 0)
            freeBytes = FreeFormatBytes(file, bits, stream.layer, header.padding);
        if (freeFormat && freeBytes == 0)
            continue;

        const int bytes = freeFormat
                              ? freeBytes + PaddingBytes(stream.layer, header.padding)
                              : FrameBytes(stream.version, stream.layer, bitRate, stream.sampleRate, header.padding);
        if (freeFormat)
            bitRate = std::max(FreeFormatBitRate(stream.version, stream.layer, freeBytes, stream.sampleRate), 1);
        // A frame that the file cuts short holds no sound.
        const __int64 start = FilePosition(file) - kHeaderBytes;
        if ((cutShort = start + bytes > fileBytes.QuadPart))
            break;
        if (starts)
            starts->push_back(start);
        if (ends)
            ends->push_back(start + bytes);

        stream.channelMode = header.channelMode;
        stream.copyrighted = header.copyrighted;
        stream.original = header.original;
        stream.emphasis = header.emphasis;
        ++stream.frames;
        bitRateSum += bitRate;
        seconds += bytes * 8.0 / (bitRate * 1000);
        skip = bytes - kHeaderBytes;
    }
    // The search gives up within the file only at a long run of bytes that are no frames.
    stream.reachedEnd = cutShort || rateChanged || FilePosition(file) >= fileBytes.QuadPart;
    stream.cutShort = cutShort;

    if (stream.frames > 0)
    {
        stream.bitRate = static_cast<int>(bitRateSum / stream.frames);
        stream.seconds = static_cast<int>(seconds);
        m_nValidity |= kHasFrames;
    }
}

bool CMP3Info::GetNextFrameHeader(HANDLE file, DWORD& header, int skip)
{
    header = 0;
    if (skip > 0)
        ::SetFilePointer(file, skip, nullptr, FILE_CURRENT);
    if (ReadSome(file, &header, kHeaderBytes) != kHeaderBytes)
        return false;
    ChangeEndian(&header, kHeaderBytes);
    return HasSync(header) || SlideToSync(file, header);
}

void CMP3Info::ChangeEndian(void* bytes, int count)
{
    if (auto* const first = static_cast<BYTE*>(bytes); first && count > 0)
        std::reverse(first, first + count);
}

CString CMP3Info::GetLengthString(int seconds)
{
    CString text;
    text.Format("%d:%02d", seconds / 60, seconds % 60);
    return text;
}
