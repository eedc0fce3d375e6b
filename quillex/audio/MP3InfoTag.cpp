// The ID3v1 tag at the end of an MP3 file.
#include <quillex/audio/MP3Info.h>

#include <algorithm>
#include <optional>

namespace
{

// Reads and writes a fixed 128-byte record that is the last thing in the file. Reading and writing
// share one search: it steps back by the record's size from the end and accepts what it finds only
// if it starts with the right id. Reading copies the fields into m_tag, from which writing builds
// a whole new record, so setters change nothing on disk until WriteID3V1 runs.
struct StoredTag
{
    char id[3];
    char title[30];
    char artist[30];
    char album[30];
    char year[4];
    // In version 1.1 its last two bytes are a zero and the track.
    char comment[30];
    BYTE genre;
};
// The struct is read and written as raw bytes, so its layout is the file format: 3 + 3 * 30 + 4 +
// 30 + 1 = 128, without padding.
static_assert(sizeof(StoredTag) == 128);

constexpr char kTagId[] = "TAG";
constexpr int kShortCommentBytes = 28;
constexpr int kTrackIndex = 29;

// Hosts have stored these names, misspelt ones included.
// clang-format off
constexpr const char* kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel",
    "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
    "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz",
    "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band",
    "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata",
    "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore",
    "Ballad", "Power Ballad", "Rhytmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House",
    "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Afro-Punk",
    "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian",
    "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop", "SynthPop"};
// clang-format on
static_assert(std::size(kGenres) == 148);

template <size_t kWidth>
CString FieldText(const char (&field)[kWidth])
{
    // A text that fills its field has no zero behind it; the search then stops at the field's end
    // and the whole width is taken.
    return CString(field, static_cast<int>(std::find(field, field + kWidth, '\0') - field));
}

template <size_t kWidth>
void SetField(char (&field)[kWidth], const CString& text, size_t width = kWidth)
{
    // Copies at most width characters and adds no terminator; a shorter text relies on the field
    // being zeroed beforehand.
    text.View().copy(field, width);
}

bool SeekFromEnd(HANDLE file, int bytes)
{
    // Fails when the file is shorter than bytes, since a position before its start is refused.
    return ::SetFilePointerEx(file, LARGE_INTEGER{.QuadPart = -bytes}, nullptr, FILE_END);
}

std::optional<StoredTag> FindTag(HANDLE file)
{
    StoredTag tag;
    DWORD read = 0;
    if (SeekFromEnd(file, sizeof tag) && ::ReadFile(file, &tag, sizeof tag, &read, nullptr) && read == sizeof tag &&
        FieldText(tag.id) == kTagId)
        return tag;
    return std::nullopt;
}

} // namespace

void CMP3Info::ReadTag(HANDLE file)
{
    const std::optional<StoredTag> tag = FindTag(file);
    if (!tag)
        return;
    m_tag.title = FieldText(tag->title);
    m_tag.artist = FieldText(tag->artist);
    m_tag.album = FieldText(tag->album);
    m_tag.year = FieldText(tag->year);
    m_tag.comment = FieldText(tag->comment);
    // A comment of 29 or 30 characters has text at index 28, so its last byte is no track. The
    // cast keeps tracks above 127 from turning negative where char is signed.
    if (tag->comment[kShortCommentBytes] == '\0')
        m_tag.track = static_cast<BYTE>(tag->comment[kTrackIndex]);
    m_tag.genre = tag->genre;
    // Added with an or, as WalkFrames may already have set kHasFrames.
    m_nValidity |= kHasTag;
}

int CMP3Info::WriteID3V1(CString path, bool remove)
{
    const qx::UniqueHandle file(::CreateFileA(path.IsEmpty() ? m_szFileName : path, GENERIC_READ | GENERIC_WRITE, 0,
                                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // FindTag leaves the position behind the tag it read, so this seeks again: to the tag's start
    // to replace it, or to the file's end to append.
    if (!file || !SeekFromEnd(file.Get(), FindTag(file.Get()) ? sizeof(StoredTag) : 0))
        return FALSE;
    // Cuts the file at the position just set; without a tag that is its present end, and the
    // length stays.
    if (remove)
        return ::SetEndOfFile(file.Get()) != FALSE;

    StoredTag tag{};
    SetField(tag.id, kTagId);
    SetField(tag.title, m_tag.title);
    SetField(tag.artist, m_tag.artist);
    SetField(tag.album, m_tag.album);
    SetField(tag.year, m_tag.year);
    // With a track the comment gets only 28 bytes, leaving the zero at index 28 that ReadTag looks
    // for.
    SetField(tag.comment, m_tag.comment, m_tag.track != 0 ? kShortCommentBytes : sizeof tag.comment);
    if (m_tag.track != 0)
        tag.comment[kTrackIndex] = static_cast<char>(std::clamp(m_tag.track, 0, UCHAR_MAX));
    tag.genre = static_cast<BYTE>(m_tag.genre);

    DWORD written = 0;
    return ::WriteFile(file.Get(), &tag, sizeof tag, &written, nullptr) && written == sizeof tag;
}

CString CMP3Info::GetGenreString(int index)
{
    // kNoGenre, 255, lies beyond the 148 names and so gives an empty text.
    return index >= 0 && index < std::ssize(kGenres) ? kGenres[index] : "";
}
