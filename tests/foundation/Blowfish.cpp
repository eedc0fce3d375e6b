/*
 * Checks block encryption against known values and the openssl tool, then the three layers built
 * on it: a stream in memory, a single file and a set of files. The helpers pass strings in and
 * out, so each check compares whole values. The stream test rebuilds the stored form by hand, and
 * the set tests rely on that form for their sizes and offsets.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

using namespace std::string_literals;

namespace
{

// The pointer leads into the string itself, so writes change it, and it is valid only until the
// string is resized or destroyed.
BYTE* Bytes(std::string& text)
{
    return reinterpret_cast<BYTE*>(text.data());
}

// The key is a local copy that is gone after the return, so the cipher has to take what it needs
// from it during construction.
CBlowFish CipherOf(std::string key, SBlock chain = {})
{
    return {Bytes(key), key.size(), chain};
}

// Encrypts its own copy in place, so the caller's text stays as it was and the result has the same
// length.
std::string Encrypted(const CBlowFish& cipher, std::string text, int mode = 0)
{
    cipher.Encrypt(Bytes(text), text.size(), mode);
    return text;
}

// Wraps a function that returns a new[] array, or null on failure. Null becomes an empty optional,
// which keeps a failure apart from a successful empty result.
template <auto Transform>
std::optional<std::string> Through(const char* passPhrase, std::string input)
{
    int length = 0;
    const std::unique_ptr<BYTE[]> output(Transform(passPhrase, Bytes(input), input.size(), length));
    if (!output)
        return {};
    return std::string(output.get(), output.get() + length);
}

constexpr auto Seal = Through<CBlowFish::EncryptMemory>;
constexpr auto Unseal = Through<CBlowFish::DecryptMemory>;

TEST(Blowfish, MatchesThePublishedVectors)
{
    const std::string zeros(8, '\0'), ones(8, '\xFF'), key = test::RandomBytes(60);
    EXPECT_EQ(Encrypted(CipherOf(zeros), zeros), "\x4E\xF9\x97\x45\x61\x98\xDD\x78");
    EXPECT_EQ(Encrypted(CipherOf(ones), ones, 3), "\x51\x86\x6F\xD5\xB8\x5E\xCB\x8A");
    // Key bytes past the 56th have no effect, so the 60-byte key and its first 56 bytes encrypt
    // alike.
    EXPECT_EQ(Encrypted(CipherOf(key), zeros), Encrypted(CipherOf(key.substr(0, 56)), zeros));
    EXPECT_THROW(CipherOf(""), char*);
    // Twelve bytes are not a whole number of 8-byte blocks, which is refused, as is empty input
    // below.
    EXPECT_THROW(Encrypted(CipherOf(key), "twelve bytes"), char*);
    EXPECT_THROW(Encrypted(CipherOf(key), ""), char*);
}

TEST(Blowfish, AgreesWithAnIndependentToolInEveryMode)
{
    const test::TempFolder folder;
    const std::string plain = test::RandomBytes(64);
    test::WriteBytes(folder / "plain", plain);
    // The key's characters are the bytes 0x30 to 0x3F given to openssl as -K, and the two chain
    // words are its -iv with the high byte first. One const cipher serves all modes, so each call
    // has to start from this same chain.
    const CBlowFish cipher = CipherOf("0123456789:;<=>?", {0x01020304, 0x05060708});
    for (const auto& [mode, name] :
         {std::pair{0, "ecb"}, {1, "cbc -iv 0102030405060708"}, {2, "cfb -iv 0102030405060708"}})
    {
        std::string sealed = Encrypted(cipher, plain, mode), opened(plain.size(), '\0');
        EXPECT_EQ(sealed, folder.Run("openssl enc -provider legacy -provider default -nopad -in plain "
                                     "-K 303132333435363738393a3b3c3d3e3f -bf-"s +
                                     name));
        // Decrypts into a second buffer first, because the call after it overwrites the sealed
        // bytes in place.
        cipher.Decrypt(Bytes(sealed), Bytes(opened), sealed.size(), mode);
        cipher.Decrypt(Bytes(sealed), sealed.size(), mode);
        EXPECT_EQ(opened, plain);
        EXPECT_EQ(sealed, plain);
    }
}

TEST(EncryptedStream, HasItsStoredForm)
{
    const std::string plain = test::RandomBytes(4097), stream = *Seal("pass", plain);
    // 4,097 bytes need two pages of 4,096, and a header of 16 bytes comes before them: 16 + 8,192
    // = 8,208.
    ASSERT_EQ(stream.size(), 8208u);
    // The header starts with a 1 and ends with the plain length, low byte first: 01 10 00 00 is
    // 0x1001, or 4,097.
    EXPECT_EQ(stream.substr(0, 4) + stream.substr(12, 4), "\1\0\0\0\1\x10\0\0"s);

    // Bytes 4 to 11 of the header go in front of the pass phrase to form the key.
    std::string page = Encrypted(CipherOf(stream.substr(4, 8) + "pass"), plain.substr(0, 4096));
    std::ranges::reverse(page);
    // Must run upwards, so that each byte is combined with one that is already changed: page[26]
    // takes page[13], which by then includes page[0].
    for (int i = 13; i < 4096; ++i)
        page[i] ^= page[i - 13];
    EXPECT_TRUE(stream.substr(16, 4096) == page);

    EXPECT_TRUE(Unseal("pass", stream) == plain);
    EXPECT_TRUE(Unseal("wrong", stream).value() != plain);
    // With the 8 header bytes in front, only 48 characters of the pass phrase fit into the 56 key
    // bytes, so the 12 extra ones make no difference.
    EXPECT_EQ(Unseal(CString('p', 48), *Seal(CString('p', 60), "text")), "text");
    EXPECT_EQ(Unseal("", *Seal("", "")), "");
    // One byte short of the header, one byte short of the last page, and a stored length whose top
    // byte makes it huge or negative.
    for (const std::string& damaged :
         {stream.substr(0, 15), stream.substr(0, 8207), std::string(stream).replace(15, 1, "\x7F"),
          std::string(stream).replace(15, 1, "\x80")})
        EXPECT_FALSE(Unseal("pass", damaged));
}

TEST(EncryptedFile, ReplacesItsOutputOnlyOnSuccess)
{
    const test::TempFolder folder;
    const CString path = folder / "file", other = folder / "other";
    const std::string plain = test::RandomBytes(9000);
    test::WriteBytes(path, plain);
    ASSERT_TRUE(CBlowFish::EncryptFileA("pass", path, path));
    EXPECT_TRUE(Unseal("pass", test::ReadBytes(path)) == plain);
    ASSERT_TRUE(CBlowFish::DecryptFileA("pass", path, other));

    // The encrypted file has 16 + 3 * 4,096 = 12,304 bytes, so this cut leaves the first page
    // whole. The output must still keep its earlier content.
    test::WriteBytes(path, test::ReadBytes(path).substr(0, 5000));
    EXPECT_FALSE(CBlowFish::DecryptFileA("pass", path, other));
    EXPECT_FALSE(CBlowFish::EncryptFileA("pass", folder / "missing", other));
    EXPECT_FALSE(CBlowFish::EncryptFileA("pass", other, folder / "missing\\file"));
    EXPECT_TRUE(test::ReadBytes(other) == plain);
    // Nothing else may remain in the folder, such as a partly written output from the failed
    // calls.
    EXPECT_EQ(folder.Run("ls"), "file\nother\n");
}

// Members are initialised in the order they are declared, before the constructor body runs. The
// folder has to stay first, since the paths are built from it.
struct EncryptedSet : testing::Test
{
    EncryptedSet()
    {
        for (size_t i = 0; i < members.size(); ++i)
            test::WriteBytes(members[i], contents[i]);
        EXPECT_EQ(CBlowFish::EncryptFileSet("pass", members, path, Bytes(userData), userData.size()), 3);
    }

    const test::TempFolder folder;
    const CString path = folder / "set";
    const std::vector<CString> members{folder / "a.cdg", folder / "a.mp3", folder / "a.txt"};
    const std::string contents[3] = {test::RandomBytes(5000, 1), test::RandomBytes(100, 2), ""};
    std::string userData = test::RandomBytes(5000, 3);
};

TEST_F(EncryptedSet, GivesBackEveryMember)
{
    EXPECT_EQ(CBlowFish::EncryptFileSet("pass", {members[0], folder / "missing"}, path, nullptr, 0), 0);
    // After the mark, a 1 and the count of 3 comes the first entry: a length byte, the name and
    // the stored size 0x2010 = 8,208, which is 5,000 bytes as a stream of two pages. The set is
    // still whole although the call above failed on a missing member.
    EXPECT_EQ(test::ReadBytes(path).substr(0, 22), "smck\1\0\0\0\3\0\0\0\5a.cdg\x10\x20\0\0"s);

    CBlowFish::CEncryptedFileInfo set(CBlowFish::CEncryptedFileInfo{path});
    // Assigning the set to itself must not lose the user data that it holds by pointer, which is
    // compared below.
    set = *&set;
    EXPECT_EQ(set.FindFileByExt("MP3"), 1);
    EXPECT_EQ(set.FindFileByExt("wav"), -1);
    EXPECT_TRUE(std::string(set.m_pUserData, set.m_pUserData + set.m_nUserDataLen) == userData);
    for (int index = 0; index < 3; ++index)
    {
        BYTE* data = nullptr;
        int length = 0;
        ASSERT_TRUE(CBlowFish::DecryptFileFromSetToMem("pass", &set, index, &data, length));
        // The caller owns the array it gets and frees it with delete[].
        const std::unique_ptr<BYTE[]> owned(data);
        EXPECT_TRUE(std::string(data, data + length) == contents[index]);
        EXPECT_TRUE(CBlowFish::DecryptFileFromSet("pass", &set, index, folder / "out"));
        EXPECT_TRUE(test::ReadBytes(folder / "out") == contents[index]);
    }
    EXPECT_FALSE(CBlowFish::DecryptFileFromSet("pass", &set, 3, folder / "out"));
    // Member 2 fails too, though its own size is unchanged, so reading a member depends on the
    // sizes listed before it.
    set.m_vecSizes[1] = INT_MAX;
    EXPECT_FALSE(CBlowFish::DecryptFileFromSet("pass", &set, 1, folder / "out"));
    EXPECT_FALSE(CBlowFish::DecryptFileFromSet("pass", &set, 2, folder / "out"));
}

TEST_F(EncryptedSet, ADamagedDirectoryThrows)
{
    const std::string good = test::ReadBytes(path);
    const auto open = [&](std::string bytes, size_t offset, char value) {
        bytes[offset] = value;
        test::WriteBytes(path, bytes);
        CBlowFish::CEncryptedFileInfo{path};
    };
    EXPECT_EQ(test::CauseThrownBy<CFileException>([&] { open(good, 0, 'x'); }), CFileException::genericException);
    // The top bytes of the count, of the first size and of the user data's length.
    for (const auto& [offset, value] : {std::pair{11, '\x7F'}, {11, '\x80'}, {21, '\x80'}, {45, '\x7F'}})
        EXPECT_EQ(test::CauseThrownBy<CArchiveException>([&] { open(good, offset, value); }),
                  CArchiveException::endOfFile);
    // The 5,000 bytes of user data start at 46 and end at 5,046, so this cut loses their tail.
    // Writing 's' at 0 changes nothing.
    EXPECT_EQ(test::CauseThrownBy<CArchiveException>([&] { open(good.substr(0, 5040), 0, 's'); }),
              CArchiveException::endOfFile);
}

} // namespace
