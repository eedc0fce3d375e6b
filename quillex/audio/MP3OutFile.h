#pragma once

#include <quillex/audio/BeConfig.h>
#include <quillex/audio/SoundFile.h>

#include <vector>

class CCyclicBuffer;
class CWnd;

// Encodes the frames written to it into an MP3 file, with the lame_enc.dll in the host's folder, or else beside the
// library; without that DLL, Open gives false. It takes 16-bit mono or stereo, and the format must be set before the
// first frame. Only Close completes the file.
class QUILLEX_API CMP3OutFile : public CSoundFile
{
public:
    CMP3OutFile();
    ~CMP3OutFile() override;

    bool Open(const char* name, int mode) override;
    bool Close() override;
    bool CanWrite() override;
    int Write(void* buffer, int frames) override;
    CString GetName() override;
    CFile* GetFile() override;

    // Constant 192 kbit/s, stereo, 44,100 Hz.
    static void InitBEConfig(BE_CONFIG* config);
    // Shows the settings dialog and gives its result. The parameters change only with IDOK.
    static int EditParameters(BE_CONFIG* parameters, CWnd* parent);
    // This object's own copy of c_EncodingParams, to be changed before Open.
    BE_CONFIG* GetParameters() { return &m_parameters; }

    // Up to one of the encoder's chunks is held back for the next call, unless flush is set.
    bool WriteMP3Buffer(void* data, int frames, bool flush);
    void FreeBuffers();

    // What new objects start with. The first of them fills in the defaults if the host has not.
    static BE_CONFIG c_EncodingParams;

private:
    struct Encoder;

    void InitLame();
    bool StartStream(const WAVEFORMATEX* format);
    void ReleaseStream(const char* finishedFile);
    bool PrepareForFrames();
    bool EncodeChunk();
    bool FinishStream();

    CFile m_file;
    // Null unless the DLL has every entry point that is needed.
    std::unique_ptr<Encoder> m_pEncoder;
    BE_CONFIG m_parameters;
    // What the running stream was started with.
    BE_CONFIG m_streamParameters{};
    void* m_hStream = nullptr;
    bool m_bStreamStarted = false;
    bool m_bStreamHasFrames = false;
    // Over all channels.
    DWORD m_nSamplesPerChunk = 0;
    ULONG m_nLastError = 0;
    std::vector<short> m_chunk;
    std::vector<BYTE> m_output;
    std::unique_ptr<CCyclicBuffer> m_pInput;
    bool m_bOpen = false;
};
