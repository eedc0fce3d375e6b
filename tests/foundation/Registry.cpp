/*
 * Writes values below a test key and reads them back through CRegistry, with CRegistryValue
 * carrying type, size and data between the calls. Store goes around both classes and puts raw
 * bytes into the registry, for data that the setters would not produce. The fixture's members are
 * shared within a test, so a failed read can be checked for leaving them unchanged.
 */
#include <support/Support.h>

#include <quillex/foundation/Registry.h>

namespace
{

struct Registry : testing::Test
{
    void Store(const char* name, DWORD type, std::string_view bytes)
    {
        ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, key, name, type, bytes.data(), bytes.size()), ERROR_SUCCESS);
    }

    const CString key = test::ProfileKey();
    CRegistry registry{HKEY_CURRENT_USER};
    CRegistryValue value;
    CString text;
    DWORD number = 7;
};

TEST_F(Registry, StringsComeBackAndCopiesAreIndependent)
{
    auto written = std::make_unique<CRegistryValue>();
    written->SetString("%abc%", TRUE);
    const CRegistryValue copy = *written;
    // The source goes before the copy is used, so a buffer shared by both would show.
    written.reset();
    ASSERT_TRUE(registry.Write(key + "\\a\\b", nullptr, copy));

    ASSERT_TRUE(registry.Read(key + "\\a\\b", "", value));
    EXPECT_FALSE(registry.Read(key + "\\a\\b", "missing", value));
    EXPECT_FALSE(registry.Read(key + "\\missing", "", value));
    // Still the value of the first read, as the two failed ones leave it alone.
    EXPECT_EQ(value.GetType(), DWORD{REG_EXPAND_SZ});
    // Five characters and the terminating zero; a null string below is stored as the zero alone.
    EXPECT_EQ(value.GetSize(), 6u);
    EXPECT_TRUE(value.GetString(text));
    EXPECT_EQ(text, "%abc%");
    EXPECT_FALSE(value.GetDWORD(&number));
    EXPECT_EQ(number, 7u);

    value.SetString(nullptr, FALSE);
    EXPECT_EQ(value.GetSize(), 1u);
}

TEST_F(Registry, NumbersAreReadAsStored)
{
    // The length is given because the bytes contain zeros. They are not swapped on reading: 0, 0,
    // 1, 0 gives 0x00010000.
    Store("big", REG_DWORD_BIG_ENDIAN, {"\0\0\1\0", 4});
    // Two bytes are too few for a DWORD, so the value can be read but gives no number.
    Store("short", REG_DWORD, "\1\2");
    EXPECT_TRUE(registry.Read(key, "big", value) && value.GetDWORD(&number));
    EXPECT_EQ(number, 0x00010000u);
    EXPECT_FALSE(value.GetString(text));
    ASSERT_TRUE(registry.Read(key, "short", value));
    EXPECT_FALSE(value.GetDWORD(&number));
}

TEST_F(Registry, DeletesValuesAndTreesButNeverItsRoot)
{
    value.SetString("x", FALSE);
    for (const char* path : {"\\tree\\a\\deep", "\\tree\\a longer name", "\\tree\\z", "\\kept"})
        ASSERT_TRUE(registry.Write(key + path, "v", value));

    EXPECT_TRUE(registry.Delete(key + "\\tree\\z", "v"));
    EXPECT_FALSE(registry.Read(key + "\\tree\\z", "v", value));
    EXPECT_TRUE(registry.Delete(key + "\\tree", nullptr));
    EXPECT_FALSE(registry.Delete(key + "\\tree", nullptr));

    const qx::UniqueKey profile(AfxGetApp()->GetAppRegistryKey());
    // An empty path means the root key itself, which must be refused with all below it intact.
    EXPECT_FALSE(CRegistry(profile.Get()).Delete("", nullptr));
    EXPECT_TRUE(registry.Read(key + "\\kept", "v", value));
}

} // namespace
