// Uses the library, its XML node trees, and the two libraries that it exports for hosts, through quillex.dll alone.
#include <quillex/quillex.h>

#include <tidy.h>
#include <tidybuffio.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

int failures = 0;

void Check(bool condition, const char* what)
{
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    failures += condition ? 0 : 1;
}

void UseTinyXml()
{
    tinyxml2::XMLDocument document;
    const bool parsed = document.Parse("<skin><item id='7'/></skin>") == tinyxml2::XML_SUCCESS;
    const tinyxml2::XMLElement* item = parsed ? document.RootElement()->FirstChildElement("item") : nullptr;
    Check(item && item->IntAttribute("id") == 7, "tinyxml2 parses through quillex.dll");
}

void UseTidy()
{
    const TidyDoc document = tidyCreate();
    TidyBuffer output{};
    tidyOptSetBool(document, TidyXhtmlOut, yes);
    tidyOptSetBool(document, TidyShowWarnings, no);
    tidyOptSetBool(document, TidyQuiet, yes);
    const bool cleaned = tidyParseString(document, "<p>one<p>two") >= 0 && tidyCleanAndRepair(document) >= 0 &&
                         tidySaveBuffer(document, &output) >= 0;
    const std::string text = cleaned && output.bp ? reinterpret_cast<const char*>(output.bp) : "";
    Check(text.find("<p>one</p>") != std::string::npos, "libtidy repairs markup through quillex.dll");
    tidyBufFree(&output);
    tidyRelease(document);
}

void UseXmlNodes()
{
    _tagXMLNode skin;
    const _tagXMLNode* item = skin.Load("<skin><item id='7'>text</item></skin>") ? skin.GetChild("item") : nullptr;
    Check(item && std::strcmp(item->GetAttrValue("id"), "7") == 0 && item->value == "text",
          "the XML node trees of skins parse through quillex.dll");
    _tagXMLNode copy(skin);
    Check(copy.GetChildCount() == 1 && copy.GetChild(0) != skin.GetChild(0), "a copied node tree is deep");
}

void UseLibrary()
{
    EXParser parser;
    Check(parser.evaluate("(2+3)*4") == "20", "the expression evaluator answers");

    CDib picture;
    Check(picture.Create(24, 16, 8) && picture.GetWidth() == 16, "a picture is made");

    CCDGRenderer renderer;
    Check(!renderer.Open("missing.cdg"), "a missing song is refused");
}

} // namespace

int main()
{
    CWinApp application;
    UseTinyXml();
    UseTidy();
    UseXmlNodes();
    UseLibrary();
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
