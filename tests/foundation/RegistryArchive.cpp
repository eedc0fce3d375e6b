/*
 * Stores byte strings through CRegistryArchive and inspects the registry values and the file that
 * result. Short data is hexadecimal text in the entry itself; longer data leaves a placeholder
 * there and goes into numbered parts, or from 1,000,000 bytes on into an external file. Loading
 * follows the placeholder back, and the tests remove or block pieces to see that it never joins
 * the wrong ones.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

namespace
{

struct RegistryArchive : testing::Test
{
    // The file is outside the registry and would last into the next test. Its attributes are reset
    // first, since a read-only file cannot be deleted.
    ~RegistryArchive() override
    {
        ::SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(file);
    }

    static void Store(const std::string& bytes)
    {
        // The temporary archive is destroyed at the end of the statement, which completes the
        // store.
        CRegistryArchive("S", "E", CArchive::store).Write(bytes.data(), bytes.size());
    }

    static std::string Loaded()
    {
        std::string bytes(1'100'000, '\0');
        bytes.resize(CRegistryArchive("S", "E", CArchive::load).Read(bytes.data(), bytes.size()));
        return bytes;
    }

    CString Value(const char* entry) const { return app.GetProfileString("S", entry, "none"); }

    CWinApp& app = *AfxGetApp();
    const CString file = CString(std::getenv("APPDATA")) + "\\QuillexTests\\" + AfxGetAppName() + "\\R\\S\\E";
};

TEST_F(RegistryArchive, ChoosesItsFormBySize)
{
    const std::string bytes = "\x01\xAB" + test::RandomBytes(999'998);
    const struct
    {
        // One part holds 16,380 digits, or 8190 bytes. 8191 bytes leave one byte, two digits, for
        // part 2; 999,999 bytes fill 122 parts and leave 819 bytes, 1638 digits, for part 123. In
        // the file form E_PART0 holds the path.
        size_t size;
        const char* start;
        const char* lastValue;
        int lastLength;
    } cases[] = {{8190, "01AB", "E", 16'380},
                 {8191, "MULTIPLE_REGISTRY_KEY_973054003", "E_PART2", 2},
                 {999'999, "MULTIPLE_REGISTRY_KEY_973054003", "E_PART123", 1638},
                 {1'000'000, "EXTERNAL_FILE_Q4FiWykh1kj33Zqr", "E_PART0", file.GetLength()},
                 {2, "01AB", "E", 4}};
    for (const auto& [size, start, lastValue, lastLength] : cases)
    {
        Store(bytes.substr(0, size));
        EXPECT_EQ(Value("E").Find(start), 0) << size;
        EXPECT_EQ(Value(lastValue).GetLength(), lastLength) << size;
        EXPECT_TRUE(Loaded() == bytes.substr(0, size)) << size;
    }
    // The last store, of two bytes, left the file as it was.
    EXPECT_TRUE(test::ReadBytes(file) == bytes);

    // The parts are still there from the third case. DeleteOld goes up through the numbers and
    // ends at the first gap, so part 5 stays.
    app.WriteProfileString("S", "E_PART4", nullptr);
    CRegistryArchive("S", "E", CArchive::load).DeleteOld();
    EXPECT_EQ(Value("E_PART3"), "none");
    EXPECT_NE(Value("E_PART5"), "none");
}

TEST_F(RegistryArchive, NeverLoadsBytesInTheWrongPlace)
{
    EXPECT_EQ(test::CauseThrownBy<CArchiveException>(Loaded), CArchiveException::genericException);
    const std::string bytes = test::RandomBytes(30'000);
    Store(bytes);
    EXPECT_EQ(app.GetProfileInt("S", "E_PART0", 0), 60'000u);
    app.WriteProfileString("S", "E_PART2", nullptr);
    // Loading ends at the missing part 2 and does not append part 3 to the 8190 bytes of part 1.
    EXPECT_TRUE(Loaded() == bytes.substr(0, 8190));

    // This placeholder calls for a file, but E_PART0 still holds the digit count and not a path.
    app.WriteProfileString("S", "E", CRegistryArchive::GetPlaceholder2());
    EXPECT_EQ(test::CauseThrownBy<CArchiveException>(Loaded), CArchiveException::genericException);
}

TEST_F(RegistryArchive, MovesAnOversizedTextToAFile)
{
    app.WriteProfileString("S", "E", CRegistryArchive::GetPlaceholder());
    // Together 1,007,370 bytes, more than a store would put into parts. Loading returns them,
    // moves them to the file and removes the parts.
    app.WriteProfileInt("S", "E_PART0", 123 * 16'380);
    for (int part = 1; part <= 123; ++part)
        app.WriteProfileString("S", ("E_PART" + std::to_string(part)).c_str(), CString('7', 16'380));
    const std::string expected(123 * 8190, '\x77');
    EXPECT_TRUE(Loaded() == expected);
    EXPECT_EQ(Value("E_PART123"), "none");
    EXPECT_TRUE(test::ReadBytes(file) == expected);
}

TEST_F(RegistryArchive, AFailedStoreLeavesWhatWasThere)
{
    Store(std::string(1'000'000, 'a'));
    Store("old");
    // Held open without sharing, the file left by the first store cannot be replaced.
    const CFile blocking(file, CFile::modeRead);
    EXPECT_EQ(test::CauseThrownBy<CArchiveException>([] { Store(std::string(1'000'000, 'b')); }), 1);
    // The exception destroys the archive while it has unsaved data, which must be dropped and not
    // stored.
    AfxCallGuarded([] {
        CRegistryArchive ar("S", "E", CArchive::store);
        ar << 1;
        AfxThrowUserException();
    });
    EXPECT_EQ(Loaded(), "old");
    EXPECT_EQ(blocking.GetLength(), 1'000'000u);
}

} // namespace
