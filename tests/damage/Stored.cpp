// Readers of bytes that the library made and a host or the user kept: thumbprints, saved screens, pictures in
// archives, settings in the profile, disc images, peak caches and display items.
#include "Damage.h"

#include <examples/song/SongWriter.h>
#include <quillex/quillex.h>

using namespace std::string_literals;

namespace
{

std::string ThumbprintOf(const CString& path)
{
    BYTE* buffer = nullptr;
    int size = 0;
    EXPECT_TRUE(CCDGScanner::GetCDGThumbprint(path, buffer, size));
    const std::string thumbprint(reinterpret_cast<const char*>(buffer), size);
    delete[] buffer;
    return thumbprint;
}

std::string DiscImage(const std::string& packs)
{
    std::string image;
    for (size_t at = 0; at < packs.size(); at += CDG::kSubcodeBytesPerSector)
        image += test::RandomBytes(CDG::kAudioBytesPerSector, static_cast<unsigned>(at)) +
                 packs.substr(at, CDG::kSubcodeBytesPerSector);
    return image;
}

} // namespace

TEST(Damage, Thumbprints)
{
    const test::TempFolder folder;
    test::WriteBytes(folder / "long.cdg", demo::MakeLyricSong(65));
    test::WriteBytes(folder / "short.cdg", demo::SongWriter().Tile(5, 5, 0, 1).IdleUntil(6100).Bytes());
    const std::string good = ThumbprintOf(folder / "long.cdg");
    const std::vector<std::string> seeds = {good, ThumbprintOf(folder / "short.cdg")};
    const int cases = damage::Feed("thumbprints", seeds, {.mutations = 2000}, [&](const std::string& bytes) {
        const damage::Guarded stored(bytes);
        const int difference = CCDGScanner::GetCDGThumbprintDiff(
            stored.data(), stored.size(), reinterpret_cast<const BYTE*>(good.data()), good.size());
        return difference >= 0;
    });
    std::printf("%d cases\n", cases);
}

TEST(Damage, SavedStates)
{
    CDGEmulator::CCDGEmulator player;
    const std::string song = demo::MakeLyricSong(3);
    for (size_t at = 0; at + CDG::kPackBytes <= song.size(); at += CDG::kPackBytes)
        player.ProcessCommand(reinterpret_cast<const BYTE*>(song.data() + at));
    int size = 0;
    const qx::UniqueMalloc<BYTE> blob(player.StoreState(size));
    const std::string state(reinterpret_cast<const char*>(blob.get()), size);

    CDGEmulator::CCDGEmulator emulator;
    emulator.m_bGradient = true;
    emulator.SettingsChanged();
    const int cases = damage::Feed("saved states", {state}, {.mutations = 2500}, [&](const std::string& bytes) {
        const damage::Guarded stored(bytes);
        try
        {
            emulator.RestoreState(stored.data(), stored.size());
        }
        catch (CArchiveException* exception)
        {
            exception->Delete();
            return false;
        }
        emulator.ReadyScreen();
        emulator.PrepareFrame();
        return emulator.m_pFrame != nullptr;
    });
    std::printf("%d cases\n", cases);
}

TEST(Damage, PicturesInArchives)
{
    const test::TempFolder folder;
    const auto stored = [](CDib& dib) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            dib.WriteToArchive(ar);
        }
        std::string bytes(file.GetLength(), '\0');
        file.SeekToBegin();
        file.Read(bytes.data(), bytes.size());
        return bytes;
    };
    CDib grey, colour;
    grey.Create(8, 7, 5);
    grey.SetGrayPalette();
    colour.Create(24, 5, 3);
    colour.Fill(RGB(1, 2, 3));
    const std::vector<std::string> seeds = {
        stored(grey), stored(colour),
        folder.Run("convert -size 16x4 xc:red -fill blue -draw 'point 3,1' -type palette -compress RLE bmp3:-"),
        folder.Run("convert -size 3x2 xc:red -alpha set bmp:-")};
    const int cases = damage::Feed("pictures in archives", seeds, {.mutations = 1500}, [&](const std::string& bytes) {
        const damage::Guarded block(bytes);
        CMemFile file(const_cast<BYTE*>(block.data()), block.size());
        CArchive ar(&file, CArchive::load);
        CDib dib;
        dib.m_bThrowOnLoadFailure = true;
        try
        {
            dib.Serialize(ar);
        }
        catch (CArchiveException* exception)
        {
            exception->Delete();
            return false;
        }
        dib.GetPixel(dib.GetWidth() - 1, 0);
        CDib copy = dib;
        return stored(copy).size() == bytes.size();
    });
    std::printf("%d cases\n", cases);
}

TEST(Damage, SettingsArchives)
{
    CWinApp& app = *AfxGetApp();
    const auto stored = [&](const std::string& bytes) {
        app.WriteProfileString("Damage", nullptr, nullptr);
        CRegistryArchive("Damage", "E", CArchive::store).Write(bytes.data(), bytes.size());
        // The value, the length of the text in parts, and the parts.
        std::string values = CString(app.GetProfileString("Damage", "E")).GetString();
        values += "\n" + std::to_string(app.GetProfileInt("Damage", "E_PART0", 0));
        for (char part = '1'; part <= '4'; ++part)
            values += "\n" + std::string(app.GetProfileString("Damage", CString("E_PART") + part));
        return values;
    };
    const std::vector<std::string> seeds = {stored("\x05"
                                                   "first" +
                                                   test::RandomBytes(40)),
                                            stored(test::RandomBytes(20'000))};
    const int cases = damage::Feed(
        "settings archives", seeds,
        {.mutations = 1200, .tokens = {"MULTIPLE_REGISTRY_KEY_973054003", "EXTERNAL_FILE_Q4FiWykh1kj33Zqr", "\n", "FF"}},
        [&](const std::string& bytes) {
            app.WriteProfileString("Damage", nullptr, nullptr);
            std::vector<CString> values(1);
            for (const char character : bytes)
                character == '\n' ? values.emplace_back() : values.back() += character;
            app.WriteProfileString("Damage", "E", values[0]);
            if (values.size() > 1)
                app.WriteProfileInt("Damage", "E_PART0", std::atoi(values[1]));
            for (size_t part = 2; part < values.size(); ++part)
                app.WriteProfileString("Damage", CString("E_PART") + CString(std::to_string(part - 1).c_str()),
                                       values[part]);
            try
            {
                CRegistryArchive ar("Damage", "E", CArchive::load);
                CString first;
                ar >> first;
                std::string rest(30'000, '\0');
                ar.Read(rest.data(), rest.size());
                return !first.IsEmpty();
            }
            catch (CArchiveException* exception)
            {
                exception->Delete();
                return false;
            }
        });
    app.WriteProfileString("Damage", nullptr, nullptr);
    std::printf("%d cases\n", cases);
}

TEST(Damage, DiscImages)
{
    const test::TempFolder folder;
    demo::SongWriter writer;
    writer.Preset(1).Tile(3, 4, 0, 2).Scroll(true, 1, 0x12, 0x21).IdleUntil(40);
    const std::vector<std::string> seeds = {
        DiscImage(writer.Bytes()), DiscImage(demo::MakeLyricSong(1).substr(0, 30 * CDG::kSubcodeBytesPerSector))};
    const CString path = folder / "song.bin";
    const int cases = damage::Feed("disc images", seeds, {.mutations = 800}, [&](const std::string& bytes) {
        test::WriteBytes(path, bytes);
        bool read = false;
        {
            CBinFile bin;
            if (bin.Open(path, CFile::modeRead))
            {
                std::vector<char> frames(4 * 4096);
                read = bin.Read(frames.data(), 4096) > 0;
                bin.Seek(-1, CFile::end);
                bin.Read(frames.data(), 4096);
                bin.GetLength();
            }
        }
        const int split = SplitBIN(path, folder / "song.cdg", folder / "song.wav");
        return read && split == 0;
    });
    std::printf("%d cases\n", cases);
}

TEST(Damage, PeakCaches)
{
    const test::TempFolder folder;
    const auto wave = [](WORD channels, WORD bits, const std::string& sound) {
        const WORD align = channels * bits / 8;
        const auto packed = [](auto value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); };
        const std::string format = packed(WORD{WAVE_FORMAT_PCM}) + packed(channels) + packed(DWORD{8000}) +
                                   packed(DWORD{8000u * align}) + packed(align) + packed(bits);
        const std::string chunks =
            "fmt "s + packed(DWORD{16}) + format + "data" + packed(static_cast<DWORD>(sound.size())) + sound;
        return "RIFF" + packed(static_cast<DWORD>(chunks.size() + 4)) + "WAVE" + chunks;
    };
    const std::vector<std::string> seeds = {wave(2, 16, test::RandomBytes(6000)), wave(1, 8, test::RandomBytes(3001))};
    const CString path = folder / "a.wav";
    const qx::ScopedValue wanted(CSoundFile::c_bCreatePeakFiles, true);
    const qx::ScopedValue small(CPeakFile::c_nPFMaxInBufSize, 1000);
    const int cases = damage::Feed("peak caches", seeds, {.mutations = 1200}, [&](const std::string& bytes) {
        test::WriteBytes(path, bytes);
        CWaveFile sound;
        if (!sound.Open(path, CFile::modeRead | CFile::shareDenyNone))
            return false;
        const int align = std::max(1, sound.GetBlockAlign());
        std::vector<char> minima(40 * align), maxima(40 * align);
        const int wide = sound.GetData(0, minima.data(), maxima.data(), 40, 100);
        sound.GetData(sound.GetLength() - 5, minima.data(), maxima.data(), 40, 3);
        sound.GetData(-7, minima.data(), maxima.data(), 40, 1000);
        return wide > 0;
    });
    std::printf("%d cases\n", cases);
}

TEST(Damage, DisplayItemFiles)
{
    const test::TempFolder folder;
    CDib face;
    face.Create(24, 30, 20);
    ASSERT_TRUE(SaveDibToPNG(&face, nullptr, folder / "face.png"));
    std::vector<std::string> seeds = {
        "<items><text face='Arial' size='20' color='255,0,0' outline='2' outlinecolor='0,0,0' shadow='3' "
        "shadowcolor='9,9,9' horzalign='center' vertalign='bottom' bold='yes'>1,2,90,40</text>"
        "<back mode='file' file='face.png'/><back mode='gradient' gradient_top='255' gradient_bottom='0,0,255'/>"
        "<back mode='solid' solid_color='1,2,3'/></items>"};
    // A rectangle far wider than any screen once asked for a mask of 200 MB.
    std::string wide = seeds[0];
    seeds.push_back(wide.replace(wide.find("1,2,90,40"), 9, "1,2,9999990,40"));
    const CString path = folder / "items.xml";
    const int cases = damage::Feed(
        "display item files", seeds,
        {.mutations = 1200, .tokens = {"<", ">", "'", "=", ",", "-1", "2147483647", "99999", "face.png", "/>"}},
        [&](const std::string& bytes) {
            test::WriteBytes(path, bytes);
            _tagXMLNode root;
            if (!root.LoadFile(path))
                return false;
            CDib target, alpha;
            target.Create(24, 100, 50);
            alpha.Create(8, 100, 50);
            int painted = 0;
            for (int i = 0; i < root.GetChildCount(); ++i)
            {
                _tagXMLNode* const element = root.GetChild(i);
                if (element->name == "text")
                {
                    XMLDisplayItems::CTextParams text;
                    text.GetFromXML(element);
                    text.Paint(&target, "Ag", nullptr, &alpha);
                    text.PaintMultiline(&target, "one two three", nullptr, &alpha);
                }
                else
                    XMLDisplayItems::CBackgroundParams(*element).Paint(&target);
                ++painted;
            }
            return painted == 4;
        });
    std::printf("%d cases\n", cases);
}

TEST(Damage, SettingsImports)
{
    const test::TempFolder folder;
    const std::vector<std::string> seeds = {
        "<?xml version=\"1.0\"?>\n<K NAME='hkey_current_user'><k name=\"Software\"><k name='QuillexDamage'>\n"
        "<v name=\"a\" value=\"Don't &amp; &lt;Stop&gt;\"/><v name='b' type='REG_DWORD' value='12'/>\n"
        "<v name='c' type='REG_BINARY' value='0A0B0c'/><v name='d' type=\"REG_MULTI_SZ\" value='x&#10;y'/>\n"
        "<k name='e'><v name='f' type='REG_EXPAND_SZ' value='%x%'/></k>\n</k></k></K>\n"};
    const CString path = folder / "settings.xml";
    test::MessageBoxes boxes;
    const int cases = damage::Feed(
        "settings imports", seeds,
        {.mutations = 2500, .tokens = {"<", ">", "/>", "'", "=", "&", ";", "<k name='x'>", "REG_BINARY", "REG_DWORD"}},
        [&](const std::string& bytes) {
            test::WriteBytes(path, bytes);
            RegistryXML::XmlReader reader;
            const BOOL imported = RegistryXML::ImportFile(reader, path);
            boxes.texts.clear();
            ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QuillexDamage");
            return imported != FALSE;
        });
    std::printf("%d cases\n", cases);
}

TEST(Damage, SkinFiles)
{
    const test::TempFolder folder;
    CDib face;
    face.Create(24, 30, 20);
    ASSERT_TRUE(SaveDibToPNG(&face, nullptr, folder / "face.png"));
    const std::vector<std::string> seeds = {
        "<?xml version='1.0' encoding='UTF-8'?><skin><dialog><background><normal>face.png</normal></background>"
        "<item id='7' type='label'><rect>1,2,20,10</rect><font>Arial,14,1</font><color>255,0,0</color></item>"
        "<item id='2' type='button'><rect>2*3,0,10/2,4+-1</rect><normal>face.png</normal></item></dialog></skin>"};
    const CString path = folder / "skin.xml";
    const int cases = damage::Feed(
        "skin files", seeds,
        {.mutations = 2500, .tokens = {"<", ">", "</item>", "'", "=", "&", ",", "2147483647", "\xEF\xBB\xBF", "\xC3"}},
        [&](const std::string& bytes) {
            test::WriteBytes(path, bytes);
            _tagXMLNode root;
            if (!root.LoadFile(path))
                return false;
            CSkinDialog dialog(0);
            try
            {
                return dialog.LoadFromXML(&root, folder.Path());
            }
            catch (const std::pair<std::string, int>&)
            {
                return false;
            }
        });
    std::printf("%d cases\n", cases);
}
