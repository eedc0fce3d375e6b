#pragma once

#include <quillex/audio/SoundFile.h>

// Reads, writes and edits a RIFF/WAVE file, without buffering. Other chunks are kept, also those behind the sound.
// A file made with CFile::modeCreate has the format of an audio CD until SetFormat is called after Open. The header on
// disk is right only after Close. File errors give false or a short count, never an exception.
class QUILLEX_API CWaveFile : public CSoundFile
{
public:
    CWaveFile();
    ~CWaveFile() override;

    bool Open(const char* name, int mode) override;
    bool Close() override;
    bool CanRead() override;
    int Read(void* buffer, int frames) override;
    bool CanWrite() override;
    int Write(void* buffer, int frames) override;
    bool CanSeek() override;
    __int64 Seek(__int64 frames, int origin) override;
    __int64 GetPosition() override;
    __int64 GetLength() override;
    CString GetName() override;
    CFile* GetFile() override;

private:
    // Leaves the file at the chunk's body.
    bool SeekToNextRIFFChunk(const char* id, DWORD& size);
    bool ParseHeader();
    bool CreateHeader();
    bool WriteHeader();
    void SetDefaultHeader();

    bool HasFrames() const;
    // These two are file offsets.
    __int64 DataStart() const;
    __int64 DataEnd() const;
    bool MakeRoom(__int64 position, __int64 bytes);
    int PadAfter(__int64 end);

    CFile m_file;
    // The offsets of the chunks' ids.
    __int64 m_nRiffChunk = 0;
    __int64 m_nFormatChunk = 0;
    __int64 m_nDataChunk = 0;
    // What follows the last frame.
    __int64 m_nTrailingBytes = 0;
    bool m_bHeaderValid = false;
    bool m_bReadOnly = false;
};
