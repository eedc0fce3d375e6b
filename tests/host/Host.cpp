// Uses the library, its XML node trees, and the two libraries that it exports for hosts, through quillex.dll alone.
#include <quillex/quillex.h>

#include <tidy.h>
#include <tidybuffio.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

int failures = 0;

// A failed check is only counted, so the rest still run; main turns the count into the exit
// status.
void Check(bool condition, const char* what)
{
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    failures += condition ? 0 : 1;
}

void UseTinyXml()
{
    tinyxml2::XMLDocument document;
    const bool parsed = document.Parse("<skin><item id='7'/></skin>") == tinyxml2::XML_SUCCESS;
    // Stays null if parsing failed, because such a document may have no root; the check below then
    // fails instead of crashing.
    const tinyxml2::XMLElement* item = parsed ? document.RootElement()->FirstChildElement("item") : nullptr;
    Check(item && item->IntAttribute("id") == 7, "tinyxml2 parses through quillex.dll");
}

void UseTidy()
{
    const TidyDoc document = tidyCreate();
    // Zeroed, so that bp is null and the buffer can still be freed if nothing was saved.
    TidyBuffer output{};
    tidyOptSetBool(document, TidyXhtmlOut, yes);
    tidyOptSetBool(document, TidyShowWarnings, no);
    tidyOptSetBool(document, TidyQuiet, yes);
    // Tidy returns 1 for warnings and 2 for errors, and only negative values for severe failures.
    // The unclosed paragraphs may thus give warnings without failing the check.
    const bool cleaned = tidyParseString(document, "<p>one<p>two") >= 0 && tidyCleanAndRepair(document) >= 0 &&
                         tidySaveBuffer(document, &output) >= 0;
    // Copies the text, since the buffer is freed below.
    const std::string text = cleaned && output.bp ? reinterpret_cast<const char*>(output.bp) : "";
    Check(text.find("<p>one</p>") != std::string::npos, "libtidy repairs markup through quillex.dll");
    tidyBufFree(&output);
    tidyRelease(document);
}

void UseXmlNodes()
{
    _tagXMLNode skin;
    // The pointer leads into skin's own tree, so skin has to outlive it.
    const _tagXMLNode* item = skin.Load("<skin><item id='7'>text</item></skin>") ? skin.GetChild("item") : nullptr;
    Check(item && std::strcmp(item->GetAttrValue("id"), "7") == 0 && item->value == "text",
          "the XML node trees of skins parse through quillex.dll");
    _tagXMLNode copy(skin);
    // The copy must have a child of its own; the same address would mean that both trees share the
    // node.
    Check(copy.GetChildCount() == 1 && copy.GetChild(0) != skin.GetChild(0), "a copied node tree is deep");
}

void UseLibrary()
{
    EXParser parser;
    // The evaluator answers with text, not with a number.
    Check(parser.evaluate("(2+3)*4") == "20", "the expression evaluator answers");

    CDib picture;
    Check(picture.Create(24, 16, 8) && picture.GetWidth() == 16, "a picture is made");

    CCDGRenderer renderer;
    Check(!renderer.Open("missing.cdg"), "a missing song is refused");
}

std::string ReadFile(const char* path)
{
    // Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty
    // string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The encoder comes with the package, not with the host.
void EncodeMp3(const CString& folder)
{
    constexpr int kRate = 44'100;
    // One second of stereo: 44,100 frames of two samples each.
    std::vector<short> tone(2 * kRate);
    // The integer division index / 2 gives the frame, so both channels get the same sample: 100
    // and 101 both belong to frame 50.
    for (size_t index = 0; index < tone.size(); ++index)
        tone[index] = static_cast<short>(8000 * std::sin(index / 2 * 2 * 3.14159265 * 440 / kRate));
    const CString path = folder + "\\tone.mp3";
    CMP3OutFile writer;
    // Write counts frames, not single samples, so it gets and returns kRate for an array twice
    // that long. The file has to be closed before CMP3Info reads it.
    const bool written = writer.Open(path, CFile::modeCreate | CFile::modeWrite) &&
                         writer.Write(tone.data(), kRate) == kRate && writer.Close();
    const CMP3Info info(path);
    // An MP3 frame at this rate holds 1152 samples per channel, so a second fills at least 44100 /
    // 1152 = 38 whole frames.
    Check(written && info.GetSampleRate() == kRate && info.GetNumFrames() >= kRate / 1152,
          "a second of sound is encoded as MP3");
}

// Deflate64 is unpacked by the UnZip library of the package.
void UnpackDeflate64(const CString& folder)
{
    // A file left by an earlier run is deleted first, or it could pass for the result of this one.
    const CString unpacked = folder + "\\unpacked.txt";
    ::DeleteFileA(unpacked);
    Check(unzip32unzip_smart(folder + "\\deflate64.zip", "song.txt", unpacked) &&
              ReadFile(unpacked) == ReadFile(folder + "\\song.txt"),
          "an entry packed with Deflate64 is unpacked");
}

// An archive whose two directory records share one entry, and one whose record made the UnZip library of 2009 read
// address 0: the layout check refuses both before UnZip reads them, on every road.
void RefuseHostileArchives(const CString& folder)
{
    // Creating the folder fails harmlessly if it exists already.
    const CString out = folder + "\\out";
    ::CreateDirectoryA(out, nullptr);
    Check(unzip32unzip(folder + "\\overlap.zip", "*", out) == 3 &&
              ::GetFileAttributesA(out + "\\song.mp3") == INVALID_FILE_ATTRIBUTES,
          "an entry that two records share is unpacked once");
    Check(unzip32unzip(folder + "\\crash.zip", "song.cdg", out) != 0, "a record that runs into the end is refused");

    CString graphics, sound;
    // Takes the second road, through the class that extracts a song's graphics and sound.
    CCDGUnzipper unzipper;
    Check(!unzipper.UnzipZIP(folder + "\\overlap.zip", graphics, sound) &&
              !unzipper.UnzipZIP(folder + "\\crash.zip", graphics, sound),
          "a song archive with either fault is refused");
}

} // namespace

// The folder of the data that the test made.
int main(int argc, char** argv)
{
    // MFC finds its application object through AfxGetApp, so it is made before the library is used
    // and lasts until main returns.
    CWinApp application;
    UseTinyXml();
    UseTidy();
    UseXmlNodes();
    UseLibrary();
    // Without a folder, the checks that need files on disk are skipped.
    if (argc > 1)
    {
        EncodeMp3(argv[1]);
        UnpackDeflate64(argv[1]);
        RefuseHostileArchives(argv[1]);
    }
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
