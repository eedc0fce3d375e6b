#include <quillex/audio/karaoke/BinConversion.h>

#include <quillex/audio/BinSector.h>
#include <quillex/audio/WaveFile.h>

#include <cstring>

namespace
{

constexpr int kSucceeded = 0;
constexpr int kFailed = -1;
constexpr int kSectorsPerPass = 4096;

bool SplitSectors(CFile& image, CFile& graphics, CWaveFile& sound)
{
    const auto input = std::make_unique_for_overwrite<BYTE[]>(kSectorsPerPass * bin::kSectorBytes);
    const auto audio = std::make_unique_for_overwrite<BYTE[]>(kSectorsPerPass * bin::kAudioBytes);
    const auto subcode = std::make_unique_for_overwrite<BYTE[]>(kSectorsPerPass * bin::kSubcodeBytes);
    for (int sectors = kSectorsPerPass; sectors == kSectorsPerPass;)
    {
        sectors = image.Read(input.get(), kSectorsPerPass * bin::kSectorBytes) / bin::kSectorBytes;
        for (int index = 0; index < sectors; ++index)
        {
            const BYTE* const sector = &input[index * bin::kSectorBytes];
            std::memcpy(&audio[index * bin::kAudioBytes], sector, bin::kAudioBytes);
            std::memcpy(&subcode[index * bin::kSubcodeBytes], sector + bin::kAudioBytes, bin::kSubcodeBytes);
        }
        const int frames = sectors * bin::kFramesPerSector;
        if (sound.Write(audio.get(), frames) != frames)
            return false;
        graphics.Write(subcode.get(), sectors * bin::kSubcodeBytes);
    }
    return true;
}

} // namespace

int SplitBIN(CString binPath, CString cdgPath, CString wavPath)
{
    constexpr UINT kCreate = CFile::modeCreate | CFile::modeReadWrite;
    return AfxCallGuarded(kFailed, [&] {
        CFile image(binPath, CFile::modeRead | CFile::shareDenyNone);
        CFile graphics(cdgPath, kCreate);
        CWaveFile sound;
        if (!sound.Open(wavPath, kCreate))
            return kFailed;

        const bool copied = AfxCallGuarded(false, [&] { return SplitSectors(image, graphics, sound); });
        const bool finished = sound.Close();
        graphics.Close();
        return copied && finished ? kSucceeded : kFailed;
    });
}

int WriteCDGToBIN(CString cdgPath, CString binPath)
{
    return AfxCallGuarded(kFailed, [&] {
        CFile image(binPath, CFile::modeReadWrite);
        CFile graphics(cdgPath, CFile::modeRead | CFile::shareDenyNone);
        BYTE subcode[bin::kSubcodeBytes];
        while (const UINT read = graphics.Read(subcode, sizeof subcode))
        {
            image.Seek(bin::kAudioBytes, CFile::current);
            image.Write(subcode, read);
        }
        image.Close();
        return kSucceeded;
    });
}
