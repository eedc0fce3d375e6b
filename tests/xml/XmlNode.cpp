#include <platform/xml/XmlNode.h>

#include <support/Support.h>

TEST(XmlNode, ReadsElementsAttributesAndTextsFromAFile)
{
    const test::TempFolder folder;
    test::WriteBytes(folder / "a.xml", "\xEF\xBB\xBF<?xml version='1.0'?><!-- x --><root a='1 &amp; 2' empty=''>"
                                       "<b>\n caf\xC3\xA9 </b><b>caf\xE9</b><c><![CDATA[<x>]]></c></root>");
    _tagXMLNode root;
    ASSERT_TRUE(root.LoadFile(folder / "a.xml"));
    EXPECT_EQ(root.name, "root");
    EXPECT_STREQ(root.GetAttrValue("a"), "1 & 2");
    EXPECT_STREQ(root.GetAttrValue("empty"), "");
    EXPECT_EQ(root.GetAttrValue("A"), nullptr);
    ASSERT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.GetChild("b"), root.GetChild(0));
    EXPECT_EQ(root.GetChild(0)->value, "caf\xE9");
    EXPECT_EQ(root.GetChild(1)->value, "caf\xE9");
    EXPECT_EQ(root.GetChild("c")->value, "<x>");
    EXPECT_EQ(root.GetChild(3), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);
    EXPECT_FALSE(root.LoadFile(folder / "missing.xml"));
}

TEST(XmlNode, KeepsItsContentWhenATextIsFaulty)
{
    std::string deep;
    for (int i = 0; i < 50'000; ++i)
        deep += "<a>";
    _tagXMLNode node;
    ASSERT_TRUE(node.Load("<kept/>"));
    for (const char* text : {"", "words", "<a><b></a>", deep.c_str()})
        EXPECT_FALSE(node.Load(text));
    EXPECT_EQ(node.name, "kept");
}

TEST(XmlNode, CopiesDeeplyEvenFromItsOwnBranch)
{
    _tagXMLNode root;
    ASSERT_TRUE(root.Load("<a><b><c>text</c></b></a>"));
    _tagXMLNode copy = root;
    root.GetChild(0)->GetChild(0)->value = "changed";
    copy = *copy.GetChild(0);
    EXPECT_EQ(copy.name, "b");
    EXPECT_EQ(copy.GetChild("c")->value, "text");
}

TEST(XmlNode, ReadsAnElementOfManyAttributesAsAnyOther)
{
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    const struct
    {
        std::string text;
        bool read;
    } cases[] = {{"<r><c" + many + " last='&lt;&#65;&amp;'\n/></r>", true},
                 {"<r" + many + " a5='again'/>", false},
                 {"<r" + many + " b=unquoted/>", false},
                 {"<r/><s" + many + " a0='again'/>", false},
                 {"<r><c></c x='><d q=\"1\">'><e" + many + "/></r>", true},
                 {"<r></r" + many + " a5='again'>", false}};
    for (const auto& [text, read] : cases)
    {
        _tagXMLNode node;
        EXPECT_EQ(node.Load(text.c_str()), read) << text;
    }

    _tagXMLNode root;
    ASSERT_TRUE(root.Load(cases[0].text.c_str()));
    const _tagXMLNode& child = *root.GetChild("c");
    ASSERT_EQ(child.attributes.size(), 101u);
    EXPECT_EQ(child.attributes[42].name, "a42");
    EXPECT_STREQ(child.GetAttrValue("a99"), "99");
    EXPECT_STREQ(child.GetAttrValue("last"), "<A&");

    // The parser reads attributes in an end tag too, and they may hold what looks like another tag.
    ASSERT_TRUE(root.Load(cases[4].text.c_str()));
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild("e")->attributes.size(), 100u);
}
