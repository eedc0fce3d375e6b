#pragma once

#include <quillex/audio/SoundFile.h>

// The audio of a raw disc image, read and written as if the subcode between its sectors were not there. A frame is
// always 16-bit stereo, whatever SetFormat says. Read and Close catch file exceptions; the other operations let them
// through. Open builds no peak cache.
class QUILLEX_API CBinFile : public CSoundFile
{
public:
    CBinFile();
    ~CBinFile() override;

    bool Open(const char* name, int mode) override;
    bool Close() override;
    bool CanRead() override;
    int Read(void* buffer, int frames) override;
    bool CanWrite() override;
    // Clears the subcode of every sector that it completes.
    int Write(void* buffer, int frames) override;
    bool CanSeek() override;
    __int64 Seek(__int64 frames, int origin) override;
    __int64 GetPosition() override;
    __int64 GetLength() override;
    CString GetName() override;
    // The object's own file, even while it works on the caller's.
    CFile* GetFile() override;
    // Works on a file that is open already. The object stays the caller's, but Close closes it.
    virtual bool Open(CFile* file);

    // An offset inside a subcode area counts as the end of that sector's audio.
    static __int64 FilePointerToSample(__int64 offset);

private:
    CFile m_file;
    CFile* m_pFile = &m_file;
};
