#pragma once

#include <quillex/Export.h>

#include <afx.h>

#include <optional>
#include <vector>

struct Mp3Extent;

// What the frame headers and the ID3v1 tag of an MP3 file say, found without decoding it; and the writing of that tag.
// No file stays open between calls.
class QUILLEX_API CMP3Info
{
public:
    // The bits of GetValidity.
    static constexpr int kHasTag = 1;
    static constexpr int kHasFrames = 2;
    // The values of GetMPEGVersion; 0 is the reserved one.
    static constexpr int kMpeg25 = 1;
    static constexpr int kMpeg2 = 2;
    static constexpr int kMpeg1 = 3;
    static constexpr int kNoGenre = 255;

    CMP3Info(CString path = "");
    CMP3Info(const CMP3Info&) = default;
    CMP3Info& operator=(const CMP3Info&) = default;
    virtual ~CMP3Info();

    // 0 only when the file cannot be opened; GetValidity tells what was found in it.
    int Open(CString path);
    // Replaces, appends or removes the tag, and gives 1 or 0. An empty path is that of the last Open.
    int WriteID3V1(CString path = "", bool remove = false);
    void Clear();

    CString GetFileName() const { return m_szFileName; }
    int GetValidity() const { return m_nValidity; }

    CString GetArtist() const { return m_tag.artist; }
    CString GetTitle() const { return m_tag.title; }
    CString GetAlbum() const { return m_tag.album; }
    CString GetComment() const { return m_tag.comment; }
    CString GetYear() const { return m_tag.year; }
    // 0 for none.
    int GetTrack() const { return m_tag.track; }
    int GetGenreIndex() const { return m_tag.genre; }

    void SetArtist(CString artist) { m_tag.artist = artist; }
    void SetTitle(CString title) { m_tag.title = title; }
    void SetAlbum(CString album) { m_tag.album = album; }
    void SetComment(CString comment) { m_tag.comment = comment; }
    void SetYear(CString year) { m_tag.year = year; }
    void SetTrack(int track) { m_tag.track = track; }
    void SetGenreIndex(int index) { m_tag.genre = index; }

    int GetNumFrames() const { return m_stream.frames; }
    // In whole seconds.
    int GetLength() const { return m_stream.seconds; }
    int GetMPEGVersion() const { return m_stream.version; }
    int GetMPEGLayer() const { return m_stream.layer; }
    int HasCRC() const { return m_stream.hasCrc; }
    // The average, in kbit/s.
    int GetBitRate() const { return m_stream.bitRate; }
    int GetSampleRate() const { return m_stream.sampleRate; }
    // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono.
    int GetChannelMode() const { return m_stream.channelMode; }
    int GetEmphasis() const { return m_stream.emphasis; }
    int IsCopyrighted() const { return m_stream.copyrighted; }
    int IsOriginal() const { return m_stream.original; }

    // Empty for an index without a name.
    static CString GetGenreString(int index);
    // Minutes and seconds, as in "2:05".
    static CString GetLengthString(int seconds);

private:
    struct Tag
    {
        CString artist, title, album, comment, year;
        int track = 0;
        int genre = kNoGenre;
    };

    struct Stream
    {
        int frames, seconds, version, layer, hasCrc, bitRate, sampleRate, channelMode, emphasis, copyrighted, original;
        // The walk ended at the end of the file, not at bytes that are no frames; perhaps in a frame that it cuts.
        bool reachedEnd, cutShort;
    };

    friend std::optional<Mp3Extent> MeasureMp3(const char* path);
    // With starts, notes where each frame that counts begins.
    void WalkFrames(HANDLE file, std::vector<__int64>* starts = nullptr, std::vector<__int64>* ends = nullptr);
    void ReadTag(HANDLE file);
    // Leaves the file just after the header.
    static bool GetNextFrameHeader(HANDLE file, DWORD& header, int skip);
    static void ChangeEndian(void* bytes, int count);

    CString m_szFileName;
    int m_nValidity = 0;
    Tag m_tag;
    Stream m_stream{};
};
