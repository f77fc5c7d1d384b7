/*
 * Checks the documentation generator. STML help text converts to HTML, and MDocumentationTable
 * keeps one entry per key ignoring case and walks its hash buckets in order. MControl's generators
 * write a window's sections, a summary of the control kinds used and cropped PNG screenshots into
 * a folder under the data path, or pass the HTML to a PDF converter found on PATH. Each test shows
 * its window before documenting, because documenting a hidden window throws.
 */
#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/window/MDocumentationContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace test;

namespace {

namespace fs = std::filesystem;

// A control that names its kind for the used-controls summary.
class NamedControl : public MControl {
public:
    // Marks itself as static and remembers its kind, so the used-controls summary gets an entry
    // for it.
    NamedControl(MControl* parent, const char* id, const char* kind)
        : MControl(parent, MString(id)),
          kind_(kind)
    {
        SetControlType(int32_t(MControlType::Static));
    }
    void GenerateDoc(MXMLItem& item) override
    {
        // The base attributes come first. controlname gives the summary heading, while the control
        // attribute and the controlitem child give its description and list.
        MControl::GenerateDoc(item);
        item.SetAttribute(MString("controlname"), MString(kind_));
        item.SetAttribute(MString("control"), MString("<cgreen>Use</cgreen> it."));
        (new MXMLItem(&item, MString("controlitem")))->SetText(MString("Click."));
    }

private:
    const char* kind_;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search resumes one character after each hit, so overlapping occurrences are counted too.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Width and height from a PNG's header.
MPoint PngSize(const fs::path& path)
{
    const std::string data = ReadFile(path);
    // A PNG starts with an 8-byte signature and the IHDR chunk, whose width and height are
    // big-endian 32-bit words at bytes 16 and 20. A shorter file gives a default point.
    if (data.size() < 24)
        return MPoint();
    const auto word = [&](std::size_t at) {
        return int32_t((uint8_t(data[at]) << 24) | (uint8_t(data[at + 1]) << 16)
                       | (uint8_t(data[at + 2]) << 8) | uint8_t(data[at + 3]));
    };
    return MPoint(word(16), word(20));
}

MControl* Add(MControl* parent, const char* id, const char* help, MRect rect,
              MControlType type = MControlType::Static)
{
    auto* control = new MControl(parent, MString(id));
    control->SetHelp(MString(help));
    control->SetControlType(int32_t(type));
    control->SetPosition(rect.GetTopLeft());
    // Right and bottom count as inside, as the image sizes below show: MRect(5, 5, 24, 24) is a 20
    // by 20 control.
    control->SetSize(MPoint(rect.GetWidth(), rect.GetHeight()));
    return control;
}

class MDocumentationGenerator : public ControlWindowTest {
protected:
    static fs::path DocumentationFolder()
    {
        return fs::path(MModule::GetDataPath_Global(MString("Documentations")).ToUTF8());
    }
};

TEST(MSTMLToHTMLTest, TagsInEitherCase)
{
    // Tag names match in any case. p becomes a line break, L2 an h2 and header1 an h3.
    EXPECT_EQ(
        MSTMLToHTML(MString("<NAME>A</Name> <p>b</P><cRed>c</cred><L2>d</l2><header1>e</HEADER1>")).ToUTF8(),
        "<span class=\"name\">A</span> <br />b<span class=\"cred\">c</span><h2>d</h2><h3>e</h3>");
    EXPECT_EQ(MSTMLToHTML(MString("<shortcutnop>x</shortcutnop><shortcut>y</shortcut>")).ToUTF8(),
              "<span class=\"shortcutnop\">x</span><span class=\"shortcut\">y</span>");
}

TEST(MDocumentationTableTest, BucketOrderAndOneEntryPerKey)
{
    MDocumentationTable table;
    const char* keys[] = {"Slider", "button", "Knob", "list", "Menu", "tree", "Edit", "BUTTON"};
    for (const char* key : keys)
        table.Add(MString(key), MString(key));
    // BUTTON repeats button when case is ignored, so the text first stored is kept and eight adds
    // give seven entries.
    EXPECT_EQ(table.GetCount(), 7) << "keys compare ignoring case";
    EXPECT_EQ(table.Find(MString("Button"))->ToUTF8(), "button");
    std::vector<std::pair<uint32_t, std::string>> expected;
    for (const char* key : keys)
        if (std::string(key) != "BUTTON")
            expected.push_back({MString(key).GetHashNoCase() & 31, MString(key).ToLower().ToUTF8()});
    // ForEach is expected to visit keys bucket by bucket, using the low five bits of the case-free
    // hash, and within a bucket by lowercased key.
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<uint32_t, std::string>> seen;
    table.ForEach([&](const MString& key, const MString&) {
        seen.push_back({key.GetHashNoCase() & 31, key.ToLower().ToUTF8()});
    });
    EXPECT_EQ(seen, expected);
}

TEST_F(MDocumentationGenerator, HtmlOfASmallWindow)
{
    // The title contains characters that HTML must escape. The folder name is the title without
    // its first word, while image names use the whole title.
    auto window = MakeWindow("Tarnwick Doc<1>&", MPoint(300, 200));
    window->SetHelp(MString::FromUTF8("<name>Main</name> window, caf\xC3\xA9."));
    MControl* group = Add(window.get(), "group", "<NAME>Group</NAME> holds <cred>things</CRED>.<P>",
                          MRect(10, 10, 139, 89), MControlType::Panel);
    Add(group, "knob", "Knob turns.", MRect(5, 5, 24, 24));
    MControl* bare = Add(group, "bare", "<name>Bare</name>", MRect(40, 5, 79, 44), MControlType::Empty);
    Add(bare, "deep", "<name>Deep</name> one.", MRect(30, 30, 49, 49));
    Add(window.get(), "tiny", "<name>Tiny</name> panel.", MRect(150, 10, 156, 16), MControlType::Panel);
    Add(window.get(), "same", "<name>First</name>.", MRect(160, 10, 179, 29));
    Add(window.get(), "same", "<name>Second</name>.", MRect(160, 40, 189, 49));
    new NamedControl(window.get(), "slider1", "Slider");
    new NamedControl(window.get(), "slider2", "Slider");
    new NamedControl(window.get(), "check", "Check");
    // The three named controls get help text, a position and a size after construction, so they
    // are documented like the controls made by Add.
    for (MControl* c : window->GetChildren())
        if (c->GetId().ToUTF8().rfind("slider", 0) == 0 || c->GetId() == MString("check")) {
            c->SetHelp(MString("<name>") + c->GetId() + MString("</name>."));
            c->SetPosition(MPoint(200, 100));
            c->SetSize(MPoint(20, 20));
        }
    ShowWindow(window.get());

    const fs::path file = fs::path(MControl::GenerateHtmlDocumentation(window.get()).ToUTF8());
    EXPECT_EQ(file, DocumentationFolder() / "Doc<1>&" / "index.htm");
    const std::string html = ReadFile(file);
    EXPECT_NE(html.find("encoding=\"utf-8\""), std::string::npos);
    EXPECT_EQ(html.find("iso-8859-1"), std::string::npos);
    EXPECT_NE(html.find("<title>Doc&lt;1&gt;&amp;</title>"), std::string::npos);
    EXPECT_NE(html.find("caf\xC3\xA9"), std::string::npos) << "UTF-8 text as written";

    // Sections: the window and the group as containers, the others as leaves.
    EXPECT_EQ(Count(html, "<div class=\"container1\">"), 2) << "the window's section and the used controls";
    EXPECT_EQ(Count(html, "<h1>Main</h1>"), 1);
    EXPECT_EQ(Count(html, "<h2>Group</h2>"), 1);
    for (const char* leaf :
         {"knob", "Bare", "Deep", "Tiny", "First", "Second", "slider1", "slider2", "check"})
        EXPECT_EQ(Count(html, std::string("\n") + leaf + "</h6>"), 1) << leaf;
    EXPECT_EQ(Count(html, "<h6>"), 9);
    EXPECT_NE(html.find("holds <span class=\"cred\">things</span>.<br />"), std::string::npos);

    // Used controls: one entry per name, in bucket order.
    EXPECT_EQ(Count(html, "<h3>Slider</h3>"), 1);
    EXPECT_EQ(Count(html, "<h3>Check</h3>"), 1);
    const bool sliderFirst
        = (MString("Slider").GetHashNoCase() & 31) < (MString("Check").GetHashNoCase() & 31);
    EXPECT_EQ(html.find("<h3>Slider</h3>") < html.find("<h3>Check</h3>"), sliderFirst);
    EXPECT_NE(html.find("<div class=\"controltypeinfo\"><span class=\"cgreen\">Use</span> "
                        "it.</div><ul><li>Click.</li></ul>"),
              std::string::npos);

    // Images: cropped to the control, renamed when the name is taken.
    const fs::path images = file.parent_path() / "images";
    EXPECT_EQ(PngSize(images / "Tarnwick Doc<1>&_group_knob.png"), MPoint(20, 20));
    // Image names join the title and the ids on the control's path, and the second same gets a 0
    // suffix. The 30 by 10 size comes from its rect, 160 to 189 by 40 to 49.
    EXPECT_EQ(PngSize(images / "Tarnwick Doc<1>&_same.png"), MPoint(20, 20));
    EXPECT_EQ(PngSize(images / "Tarnwick Doc<1>&_same0.png"), MPoint(30, 10));
    // bare spans 40 to 79 and 5 to 44 in the group, and deep adds 70 to 89 and 35 to 54. The
    // joined image is therefore 40 to 89 by 5 to 54, or 50 by 50.
    EXPECT_EQ(PngSize(images / "Tarnwick Doc<1>&_group_bare.png"), MPoint(50, 50))
        << "an empty control joins its children";
    EXPECT_EQ(PngSize(images / "Tarnwick Doc<1>&.png"), MPoint(300, 200));
    EXPECT_TRUE(fs::exists(images / "Tarnwick Doc<1>&_slider1CONTROLS_.png"));

    // A second run starts with a fresh images folder.
    MControl::GenerateHtmlDocumentation(window.get());
    // If images from the first run were kept, same and same0 would be taken and the second same
    // would become same1.
    EXPECT_FALSE(fs::exists(images / "Tarnwick Doc<1>&_same1.png"));
}

TEST_F(MDocumentationGenerator, HeadingLevelsStopAtFive)
{
    auto window = MakeWindow("nest", MPoint(400, 300));
    MControl* parent = window.get();
    // Seven panels, each nested in the previous one and 20 pixels smaller.
    for (int i = 0; i < 7; ++i)
        parent = Add(parent, ("p" + std::to_string(i)).c_str(),
                     ("<name>L" + std::to_string(i) + "</name>").c_str(),
                     MRect(1, 1, 300 - 20 * i, 250 - 20 * i), MControlType::Panel);
    ShowWindow(window.get());
    MMemoryStream stream;
    MDocumentationContext context(&stream);
    MControl::DocumentWindow(window.get(), context, MString(), -1);
    const std::string html(reinterpret_cast<const char*>(stream.GetData()), std::size_t(stream.GetSize()));
    EXPECT_EQ(Count(html, "<h1>nest</h1>"), 1);
    for (int i = 0; i < 7; ++i) {
        // The window is h1 and panel i is h(i + 2), but never higher than h5, so L3 to L6 all use
        // h5.
        const int level = std::min(i + 2, 5);
        EXPECT_EQ(Count(html, "<h" + std::to_string(level) + ">L" + std::to_string(i) + "</h"), 1) << i;
    }
    EXPECT_EQ(Count(html, "<h6>"), 0);
}

TEST_F(MDocumentationGenerator, WindowKeysDocumentOnceExceptHash)
{
    auto window = MakeWindow("keys", MPoint(100, 80));
    window->SetHelp(MString("<name>Keys</name>"));
    ShowWindow(window.get());
    MMemoryStream stream;
    MDocumentationContext context(&stream);
    // One context documents the window five times under these keys, so the heading count shows
    // which keys repeat.
    for (const char* key : {"k", "k", "#", "#", ""})
        MControl::DocumentWindow(window.get(), context, MString(key), -1);
    const std::string html(reinterpret_cast<const char*>(stream.GetData()), std::size_t(stream.GetSize()));
    EXPECT_EQ(Count(html, "<h1>Keys</h1>"), 4) << "k once, # twice, the empty key as the id";

    window->Hide();
    // Documenting the hidden window must throw MException, and the context's screenshot must be
    // reset afterwards even on this path.
    try {
        MControl::DocumentWindow(window.get(), context, MString("#"), -1);
        ADD_FAILURE() << "a hidden window cannot be documented";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Window has been unexpectedly closed.");
    }
    EXPECT_EQ(context.screenshot, nullptr) << "the screenshot is restored";
}

TEST_F(MDocumentationGenerator, WindowIdLeavingTheFolderWritesNothing)
{
    auto window = MakeWindow("../escaped", MPoint(100, 80));
    ShowWindow(window.get());
    // The id ../escaped would put the folder beside Documentations. Generation throws instead, and
    // nothing is created there.
    EXPECT_THROW(MControl::GenerateHtmlDocumentation(window.get()), MException);
    EXPECT_FALSE(fs::exists(DocumentationFolder().parent_path() / "escaped"));
}

TEST_F(MDocumentationGenerator, PdfThroughTheConverterOnPath)
{
    const fs::path bin = fs::path(MModule::GetDataPath_User(MString("stubbin"), false).ToUTF8());
    const fs::path record = bin / "arguments.txt";
    for (const char* program : {"wkhtmltopdf", "xdg-open"}) {
        // Each stub is a shell script that appends its own path and its arguments, one per line,
        // to arguments.txt; owner_all makes it executable.
        std::ofstream(bin / program) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> '" << record.string()
                                     << "'\n";
        fs::permissions(bin / program, fs::perms::owner_all);
    }
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The stub folder goes first on PATH, so the generator runs the stubs instead of any installed
    // program.
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);

    auto window = MakeWindow("Tarnwick Pdf", MPoint(100, 80));
    window->SetHelp(MString("<name>Pdf</name>"));
    ShowWindow(window.get());
    MControl::GeneratePdfDocumentation(window.get());
    const fs::path folder = DocumentationFolder() / "Pdf";
    const std::string recorded = ReadFile(record);
    // The first three recorded lines are the converter's path, the HTML input and the PDF output,
    // which is named after the folder.
    EXPECT_EQ(recorded.substr(0, recorded.find("\n", recorded.find("\n", recorded.find("\n") + 1) + 1) + 1),
              (bin / "wkhtmltopdf").string() + "\n" + (folder / "index.htm").string() + "\n"
                  + (folder / "Pdf_documentation.pdf").string() + "\n");

    // Without the converter: the error box, nothing else.
    fs::remove(bin / "wkhtmltopdf");
    // PATH now holds only the stub folder, so no converter can be found.
    setenv("PATH", bin.string().c_str(), 1);
    // Queues an Ok answer for the next modal box. The count dropping to 0 shows that a box took
    // it.
    AnswerEnd("", MModalValue::Ok);
    MControl::GeneratePdfDocumentation(window.get());
    EXPECT_EQ(MCountModalAnswers(), 0) << "an error box was shown";
    // Restores PATH for the tests that follow.
    setenv("PATH", savedPath.c_str(), 1);
}

} // namespace
