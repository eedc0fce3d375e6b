#include "Benchmark.h"

#include <support/Files.h>

#include <quillex/audio/karaoke/Unzipper.h>

int main()
{
    // Beyond 65,535 entries the archive needs its 64-bit end record. The song's two entries come first, so that finding
    // them is quick and what the layout check adds stands out.
    constexpr int kEntries = 65'538;
    const test::TempFolder folder;
    folder.Run("python3 -c \"import zipfile\n"
               "with zipfile.ZipFile('song.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
               " z.writestr('song.cdg', 'c' * 1000)\n"
               " z.writestr('song.mp3', 'm' * 1000)\n"
               " for i in range(" +
               std::to_string(kEntries - 2) + "): z.writestr('lyrics/%05d.txt' % i, 'la' * 20)\n\"");
    const CString zip = folder / "song.zip";

    CCDGUnzipper unzipper;
    const double listing = bench::BestSeconds(3, [&] { unzipper.IsValidZIP(zip); });
    bench::Report("Find the song at the front of 65,538 entries", listing, "s");
    CString graphics, sound;
    bool accepted = false;
    // With both entries skipped, what remains is finding them and checking the archive's layout.
    const double checking =
        bench::BestSeconds(3, [&] { accepted = unzipper.UnzipZIP(zip, graphics, sound, true, true); });
    bench::Report("Find the song and check the layout of 65,538 entries", checking, "s", "under 1 s",
                  accepted && checking < 1);

    // The song behind 65,533 empty entries, where it has to be looked for.
    folder.Run("python3 -c \"import zipfile\n"
               "with zipfile.ZipFile('last.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
               " for i in range(65533): z.writestr('empty/%05d' % i, '')\n"
               " z.writestr('song.cdg', 'c' * 1000)\n"
               " z.writestr('song.mp3', 'm' * 1000)\n\"");
    const CString last = folder / "last.zip";
    bool found = false;
    const double finding = bench::BestSeconds(3, [&] { found = unzipper.IsValidZIP(last); });
    bench::Report("Find the song behind 65,533 empty entries", finding, "s", "within 0.1 s", found && finding <= 0.1);
    const double unpacking = bench::BestSeconds(3, [&] {
        accepted = unzipper.UnzipZIP(last, graphics, sound, false, false);
        ::DeleteFileA(graphics);
        ::DeleteFileA(sound);
    });
    bench::Report("Unpack the song behind 65,533 empty entries", unpacking, "s", "within 0.1 s",
                  accepted && unpacking <= 0.1);
}
