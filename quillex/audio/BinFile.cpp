/*
 * Reads and writes the audio of a raw disc image by turning frame numbers into byte offsets and
 * back, and by stepping over the subcode after each sector's audio. Transfers start from the
 * file's own pointer, which EnterAudio first brings out of a subcode area, and go on sector by
 * sector. Seek and FilePointerToSample are the two directions of the same mapping, and positions
 * and lengths go through the latter.
 */
#include <quillex/audio/BinFile.h>

#include <quillex/audio/BinSector.h>
#include <quillex/audio/Pcm.h>

#include <algorithm>

namespace
{

// Steps over the rest of a subcode area if the file stands in one, and gives the audio bytes left in the sector.
int EnterAudio(CFile& file)
{
    const auto within = static_cast<int>(file.GetPosition() % bin::kSectorBytes);
    if (within < bin::kAudioBytes)
        return bin::kAudioBytes - within;
    file.Seek(bin::kSectorBytes - within, CFile::current);
    return bin::kAudioBytes;
}

} // namespace

CBinFile::CBinFile()
{
    CSoundFile::SetFormat(pcm::kCompactDisc);
}

CBinFile::~CBinFile() = default;

bool CBinFile::Open(const char* name, int mode)
{
    // Needed again after an Open on a caller's file, which leaves m_pFile pointing there.
    m_pFile = &m_file;
    return m_file.Open(name, mode) && Open(&m_file);
}

bool CBinFile::Open(CFile* file)
{
    if (!file)
        return false;
    m_pFile = file;
    m_bPeakFileUsable = false;
    return AfxCallGuarded([&] { Seek(0, CFile::begin); });
}

bool CBinFile::Close()
{
    return AfxCallGuarded([&] { m_pFile->Close(); });
}

bool CBinFile::CanRead()
{
    return true;
}

int CBinFile::Read(void* buffer, int frames)
{
    // Multiplied in 64 bits: 600,000,000 frames are 2,400,000,000 bytes, more than an int holds.
    const __int64 wanted = LONGLONG{frames} * bin::kFrameBytes;
    // Outside the lambda, so that the pieces read before a file exception still count.
    __int64 done = 0;
    AfxCallGuarded([&] {
        // The first piece gets only what is left of its sector. From frame 580, ten frames are
        // read as 32 bytes, up to frame 588, and then 8 bytes behind the subcode.
        for (int room = EnterAudio(*m_pFile); done < wanted; room = bin::kAudioBytes)
        {
            const auto piece = static_cast<int>(std::min<__int64>(room, wanted - done));
            const int read = m_pFile->Read(static_cast<BYTE*>(buffer) + done, piece);
            done += read;
            // Either the request or the file ended inside the audio, so the pointer has to stay
            // there for the next call.
            if (read < room)
                return;
            m_pFile->Seek(bin::kSubcodeBytes, CFile::current);
        }
    });
    // The bytes of a frame that the file cuts are not counted.
    return static_cast<int>(done / bin::kFrameBytes);
}

bool CBinFile::CanWrite()
{
    return true;
}

int CBinFile::Write(void* buffer, int frames)
{
    static constexpr BYTE kEmptySubcode[bin::kSubcodeBytes] = {};
    const __int64 wanted = LONGLONG{frames} * bin::kFrameBytes;
    __int64 done = 0;
    for (int room = EnterAudio(*m_pFile); done < wanted; room = bin::kAudioBytes)
    {
        const auto piece = static_cast<int>(std::min<__int64>(room, wanted - done));
        m_pFile->Write(static_cast<const BYTE*>(buffer) + done, piece);
        done += piece;
        // A sector that is not full yet gets no subcode. The next write in sequence finds the rest
        // of it as its room, and finishes it.
        if (piece == room)
            m_pFile->Write(kEmptySubcode, sizeof kEmptySubcode);
    }
    return static_cast<int>(done / bin::kFrameBytes);
}

bool CBinFile::CanSeek()
{
    return true;
}

__int64 CBinFile::Seek(__int64 frames, int origin)
{
    // An origin other than these two counts from the beginning.
    const __int64 from = origin == CFile::current ? GetPosition() : origin == CFile::end ? GetLength() : 0;
    const __int64 target = std::max<__int64>(from + frames, 0);
    // Frame 600 lies in the second sector: 2400 bytes of audio and one subcode area come before
    // it.
    const __int64 offset = target * bin::kFrameBytes + target / bin::kFramesPerSector * bin::kSubcodeBytes;
    m_pFile->Seek(offset, CFile::begin);
    return FilePointerToSample(offset);
}

__int64 CBinFile::GetPosition()
{
    return FilePointerToSample(m_pFile->GetPosition());
}

__int64 CBinFile::GetLength()
{
    return FilePointerToSample(m_pFile->GetLength());
}

CString CBinFile::GetName()
{
    return m_pFile->GetFilePath();
}

CFile* CBinFile::GetFile()
{
    return &m_file;
}

__int64 CBinFile::FilePointerToSample(__int64 offset)
{
    // The end of one sector's audio has the same frame number as the start of the next, which is
    // where EnterAudio goes from a subcode area.
    const __int64 within = std::min<__int64>(offset % bin::kSectorBytes, bin::kAudioBytes);
    return offset / bin::kSectorBytes * bin::kFramesPerSector + within / bin::kFrameBytes;
}
