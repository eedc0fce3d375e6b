/*
 * Tests the import of registry settings from an XML file, using the application's real profile
 * key. The fixture writes two old values and names what a reset must keep. An import then writes
 * the file, announces it with LoadFromFile and has Init carry it out. Results are read back
 * through the profile functions, or as raw type and bytes where the conversion matters, while
 * message boxes are recorded instead of awaited.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

using namespace std::string_literals;

namespace
{

struct Settings : testing::Test
{
    Settings()
    {
        // Dropped is not on the keep list, so it tells whether an import cleared the old settings.
        // Kept is on it, and so is New\Absent, which has no value yet.
        app.WriteProfileString("Old", "Dropped", "old");
        app.WriteProfileInt("Old", "Kept", 5);
        resetter.m_vecKeep = {{"Old", "Kept"}, {"New", "Absent"}};
    }

    static std::string InProfile(const std::string& elements)
    {
        return "<?xml version=\"1.0\"?>\n<K NAME='hkey_current_user'><k name=\""s + test::ProfileKey().GetString() +
               "\">\n" + elements + "\n</k></k>\n";
    }

    void Import(const std::string& xml)
    {
        test::WriteBytes(file, xml);
        resetter.LoadFromFile(file);
        resetter.Init();
        // The request must be gone after Init, whether the import worked or not, so that no later
        // Init repeats it.
        EXPECT_EQ(app.GetProfileString("Reset", "LoadFromFile"), "");
    }

    // Returns type 0 and no bytes if the value is missing or longer than the buffer of 100 bytes.
    static std::pair<DWORD, std::string> Raw(const char* section, const char* name)
    {
        // The caller has to close the key that GetSectionKey opens, so an owner takes it at once.
        qx::UniqueKey key(AfxGetApp()->GetSectionKey(section));
        BYTE bytes[100];
        DWORD type = 0, size = sizeof bytes;
        if (::RegQueryValueExA(key.Get(), name, nullptr, &type, bytes, &size) != ERROR_SUCCESS)
            return {};
        return {type, std::string(bytes, bytes + size)};
    }

    CWinApp& app = *AfxGetApp();
    const test::TempFolder folder;
    // Built from folder, which must therefore be declared first.
    const CString file = folder / "settings.xml";
    CSettingsResetter resetter;
    test::MessageBoxes boxes;
};

TEST_F(Settings, ValuesOfEveryTypeAreImported)
{
    const struct
    {
        // Pasted into the element as it stands, so spacing, quotes and the order of the attributes
        // vary too.
        const char* attributes;
        DWORD type;
        // The exact registry data with its closing zeros; the s suffix keeps zeros inside a
        // literal. For example, 0x00000320 is stored low byte first as 20 03 00 00, and a
        // REG_DWORD that is no number falls back to REG_SZ.
        std::string bytes;
    } cases[] = {{R"(value="Don't > Stop")", REG_SZ, "Don't > Stop\0"s},
                 {R"(value = '"é"&rt;&amp;amp;' type="other")", REG_SZ, "\"\xE9\">&amp;\0"s},
                 {R"(type="REG_DWORD" value="%x%")", REG_SZ, "%x%\0"s},
                 {R"(value="%x%" type="REG_EXPAND_SZ")", REG_EXPAND_SZ, "%x%\0"s},
                 {R"(value="01,0g;fF" type="reg_binary")", REG_BINARY, "\1\0\xFF"s},
                 {R"(value="" type="REG_RESOURCE_LIST")", REG_RESOURCE_LIST, "\0"s},
                 {R"(value="0x00000320" type="REG_DWORD")", REG_DWORD, "\x20\3\0\0"s},
                 {R"(value="0x0100000000000002" type="REG_QWORD")", REG_QWORD, "\2\0\0\0\0\0\0\1"s},
                 {"value=\"a\r\nb\"\n type=\"REG_MULTI_SZ\"", REG_MULTI_SZ, "a\0b\0\0"s},
                 {R"(value="" type="REG_MULTI_SZ")", REG_MULTI_SZ, "\0"s}};
    // The value inside the XML comment must not be imported, and the text and CDATA around it must
    // be skipped. The name "(default)" stands for the unnamed value of the key.
    std::string values =
        "<!-- <v name=\"comment\"/>\n --> text\rmore <![CDATA[ < ]]><v name=\"(default)\" value=\"d\"></v>";
    // The index of the row serves as the name of its value.
    for (const auto& row : cases)
        values += "<v name=\"" + std::to_string(&row - cases) + "\" " + row.attributes + "/>\n";
    // One hex digit is no whole byte, so Bad fails with a message, while the values before it are
    // still imported.
    Import(InProfile("<k name=\"A\"><k name=\"Empty\"/>" + values +
                     "<v name=\"Bad\" value=\"1\" type=\"REG_BINARY\"/></k>"));

    for (const auto& row : cases)
        EXPECT_EQ(Raw("A", std::to_string(&row - cases).c_str()), std::pair(row.type, row.bytes)) << row.attributes;
    EXPECT_EQ(app.GetProfileString("A", ""), "d");
    EXPECT_EQ(Raw("A", "comment").first, 0u);
    EXPECT_EQ(boxes.texts, std::vector<CString>{"couldn't set value Bad"});
}

TEST_F(Settings, AnImportReplacesAllButTheKeptValues)
{
    Import(
        InProfile(R"(<k name="Old"><v name="Kept" value="new"/></k><k name="New"><v name="Absent" value="new"/></k>)"));
    // The old value wins over the one in the file; New\Absent had nothing to keep, so the file's
    // value stands.
    EXPECT_EQ(app.GetProfileInt("Old", "Kept", 0), 5u);
    EXPECT_EQ(app.GetProfileString("New", "Absent"), "new");
    EXPECT_EQ(app.GetProfileString("Old", "Dropped"), "");
    EXPECT_FALSE(test::FileExists(file));
}

TEST_F(Settings, ABadFileCostsNothing)
{
    const std::string good = InProfile(R"(<k name="New"><v name="Value" value="new"/></k>)");
    // A null message means that the file is refused without a box. Cutting five characters removes
    // the last closing tag and its line break. A key name of 300 characters exceeds the registry's
    // limit of 255, and the good part before it must not remain either.
    const std::pair<std::string, const char*> cases[] = {
        {InProfile("<v <"), "Parse error in line 3 : (Bad '<' symbol)"},
        {InProfile("<"), "Parse error in line 3 : ('<' symbol not allowed at the end of a line)"},
        {InProfile("<>"), "Parse error in line 3 : (Empty element name)"},
        {"\xEF\xBB\xBF" + good, "Parse error in line 1 : (Syntax error)"},
        {good + "<k name=\"HKEY_USERS\"><k name=\"" + std::string(300, 'x') + "\"/></k>",
         "couldn't create key HKEY_USERS\\xx"},
        {good + "<k name=\"HKEY_NONE\"/>", nullptr},
        {good.substr(0, good.size() - 5), nullptr},
        {good + "<v name=\"cut", nullptr},
        {"", nullptr}};
    for (const auto& [xml, message] : cases)
    {
        boxes.texts.clear();
        Import(xml);
        EXPECT_EQ(app.GetProfileString("Old", "Dropped"), "old") << xml;
        EXPECT_EQ(app.GetProfileString("New", "Value"), "") << xml;
        EXPECT_TRUE(test::FileExists(file));
        // Ends the test on a wrong count, since the next line reads the first text.
        ASSERT_EQ(boxes.texts.size(), message ? 1u : 0u) << xml;
        EXPECT_TRUE(!message || boxes.texts[0].Find(message) == 0) << boxes.texts[0];
    }
    RegistryXML::XmlReader reader;
    EXPECT_FALSE(RegistryXML::ImportFile(reader, folder / "missing.xml"));
}

TEST_F(Settings, AResetKeepsNothingAndCancelsAnImport)
{
    resetter.Init();
    EXPECT_EQ(app.GetProfileInt("Old", "Kept", 0), 5u);
    resetter.Reset();
    Import(InProfile(""));
    EXPECT_EQ(app.GetProfileInt("Old", "Kept", 0), 0u);
    // The default of 1 shows that the entry exists and holds 0.
    EXPECT_EQ(app.GetProfileInt("Reset", "Reset", 1), 0u);
    EXPECT_TRUE(test::FileExists(file));
}

TEST_F(Settings, WithoutAProfileNameNoKeyIsDeleted)
{
    // The size of the literal counts its closing zero, which makes up for the backslash after
    // "Software".
    const CString company = test::ProfileKey().Mid(std::size("Software"));
    // The application now points into company's buffer, so company must outlive this override.
    const qx::ScopedValue key(app.m_pszRegistryKey, company.GetString()), name(app.m_pszProfileName, "");
    resetter.Reset();
    resetter.Init();
    // Reads by full path, because the application's own profile functions follow the changed
    // names.
    EXPECT_EQ(
        ::RegGetValueA(HKEY_CURRENT_USER, test::ProfileKey() + "\\Old", "Kept", RRF_RT_ANY, nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
}

} // namespace
