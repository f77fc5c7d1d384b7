// The preset window's operations, each checked by reading the preset file back.
#include "controls/basic/MButton.h"
#include "platform/AtomicFile.h"
#include "presets/manager/MPresetManagerT.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/TempDir.h"
#include "tests/presets/window/PresetWindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::NamedOwner;
using test::PictureOwner;
using test::PresetDialogAnswer;
using test::U8;
using NamedWindow = MPresetManagerT<NamedOwner>::PresetWindow;

// The file's folders and presets: "Directory" as "D:name", presets as
// "name(level)" from their stored attributes and the decoded settings.
std::string Outline(MXMLItem& item)
{
    std::string out;
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem& child = *item.GetChild(i);
        if (!out.empty())
            out += " ";
        if (child.GetName() == MString("Directory")) {
            out += "D:" + U8(child.GetAttribute("Name", "?")) + "{" + Outline(child) + "}";
            continue;
        }
        MXMLItem decoded;
        MPresetManagerBase::DecodeStoredPreset(child, decoded);
        out += U8(child.GetAttribute("name", "-")) + "(" + std::to_string(decoded.GetAttribute("level", -1)) + ")";
    }
    return out;
}

class PresetWindowOperations : public test::PresetWindowTest {
protected:
    NamedWindow* OpenWith(const std::string& body, const std::string& rootAttributes = "")
    {
        test::WritePresetFile(named.manager, body, rootAttributes);
        return Open(named);
    }
    std::string FileOutline()
    {
        MXMLItem document;
        document.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
        return Outline(document);
    }
    std::string FileBytes() { return test::FileBytes(test::PresetFileOf(named.manager)); }
    void SelectFolder(NamedWindow* window, int32_t index)
    {
        window->GetTree()->SetSelected(window->GetRootItem()->GetChild(index), true);
        Deliver();
    }

    NamedOwner named;
};

const char* const Basic = "<preset name=\"a\" level=\"1\"/><Directory Name=\"F\"><preset name=\"b\" level=\"2\"/>"
                          "<Directory Name=\"Sub\"><preset name=\"c\" level=\"3\"/></Directory></Directory>";

TEST_F(PresetWindowOperations, NewFolderKeepsTheTypedNameAndRenameChangesIt)
{
    NamedWindow* window = OpenWith(Basic);
    answers = {{PresetDialogAnswer::Ok, "New folder "}, {PresetDialogAnswer::Ok, "F"}, {PresetDialogAnswer::Cancel}};
    window->NewFolder();
    EXPECT_EQ(shown.front(), "text: Enter name of the new folder [New folder ]");
    EXPECT_EQ(U8(window->GetTree()->GetSelectedItem()->caption), "New folder ");
    EXPECT_EQ(window->GetList()->GetItemCount(), 0);
    window->GetTree()->SetSelected(window->GetRootItem(), false);
    window->NewFolder(); // a second "F" beside the first
    window->GetTree()->SetSelected(window->GetRootItem(), false);
    window->NewFolder(); // cancelled
    EXPECT_EQ(FileOutline(), "a(1) D:F{b(2) D:Sub{c(3)}} D:New folder {} D:F{}");
    EXPECT_EQ(U8(window->GetRootItem()->GetChild(1)->caption), "New folder ");
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem());

    SelectFolder(window, 0);
    answers = {{PresetDialogAnswer::Ok, "Randomizer"}};
    window->RenameFolder();
    EXPECT_EQ(FileOutline(), "a(1) D:Randomizer{b(2) D:Sub{c(3)}} D:New folder {} D:F{}");
    // Shown until the tree is filled again.
    EXPECT_EQ(window->GetRootItem()->GetChild(0)->caption, MString("Randomizer"));
}

TEST_F(PresetWindowOperations, DeleteFolderTakesItsPresetsAndSubFoldersAndSelectsItsParent)
{
    NamedWindow* window = OpenWith(Basic);
    SelectFolder(window, 0);
    answers = {{PresetDialogAnswer::No}};
    window->DeleteFolder();
    EXPECT_EQ(FileOutline(), "a(1) D:F{b(2) D:Sub{c(3)}}");
    answers = {{PresetDialogAnswer::Yes}};
    window->DeleteFolder();
    EXPECT_EQ(shown.back(), "question: Are you sure you want to delete selected folder including all presets and "
                            "subfolders?");
    EXPECT_EQ(FileOutline(), "a(1)");
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem());
    EXPECT_EQ(window->GetList()->GetItemCount(), 1);
    window->DeleteFolder(); // the root is never deleted
    EXPECT_EQ(FileOutline(), "a(1)");
}

TEST_F(PresetWindowOperations, LoadAndRandomLoadApplyAndMakeCurrent)
{
    NamedWindow* window = OpenWith(Basic);
    SelectFolder(window, 0);
    window->GetList()->SelectItem(0, false);
    window->LoadSelectedPreset();
    EXPECT_EQ(named.level, 2);
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().id), "F~b");
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().name), "b");
    EXPECT_TRUE(window->IsVisible());

    window->GetTree()->SetSelected(window->GetRootItem()->GetChild(0)->GetChild(0), true);
    Deliver();
    for (int i = 0; i < 5; ++i) {
        named.level = 0;
        window->LoadRandomPresetOfFolder();
        EXPECT_EQ(named.level, 3);
    }
}

TEST_F(PresetWindowOperations, AddStoresANamedPresetAndClosesUnlessCancelled)
{
    NamedWindow* window = OpenWith(Basic);
    const std::string before = FileBytes();
    answers = {{PresetDialogAnswer::Cancel}};
    window->AddPreset();
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(window->GetDocument().GetChildCount(), 2);
    EXPECT_EQ(shown.back(), "text: Enter name of the new preset [Preset 2]");

    named.level = 7;
    answers = {{PresetDialogAnswer::Ok, "Lead ", "info"}};
    window->AddPreset();
    EXPECT_EQ(FileOutline(), "a(1) D:F{b(2) D:Sub{c(3)}} Lead (7)");
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().name), "Lead ");
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(PresetWindowOperations, RenameAcceptsAnEmptyNameAndReplaceKeepsNameInfoAndIndex)
{
    NamedWindow* window =
        OpenWith("<preset name=\"a\" info=\"i\" ExchangeIndex=\"12\" level=\"1\"/><preset name=\"b\" level=\"2\"/>");
    window->GetList()->SelectItem(1, false);
    answers = {{PresetDialogAnswer::Ok, "", "new info"}};
    window->RenamePreset();
    EXPECT_EQ(FileOutline(), "a(1) (2)");
    EXPECT_EQ(window->GetDocument().GetChild(1)->GetAttribute("info", "-"), MString("new info"));
    EXPECT_EQ(U8(window->GetList()->GetItem(1)->GetText()), "Unnamed preset");
    EXPECT_EQ(named.manager.GetCurrentPreset().name, MString());

    window->GetList()->SelectItem(0, false);
    named.level = 9;
    answers = {{PresetDialogAnswer::No}};
    window->ReplacePreset();
    EXPECT_EQ(FileOutline(), "a(1) (2)");
    answers = {{PresetDialogAnswer::Yes}};
    window->ReplacePreset();
    EXPECT_EQ(FileOutline(), "a(9) (2)");
    MXMLItem document;
    document.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
    EXPECT_EQ(document.GetChild(0)->GetAttribute("info", "-"), MString("i"));
    MXMLItem decoded;
    MPresetManagerBase::DecodeStoredPreset(*document.GetChild(0), decoded);
    EXPECT_EQ(decoded.GetAttribute("ExchangeIndex", 0), 12);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(PresetWindowOperations, DeleteKeepsTheCurrentPresetRecord)
{
    NamedWindow* window = OpenWith(Basic);
    window->GetList()->SelectItem(0, false);
    window->LoadSelectedPreset();
    answers = {{PresetDialogAnswer::Yes}};
    window->DeletePreset();
    EXPECT_EQ(FileOutline(), "D:F{b(2) D:Sub{c(3)}}");
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().id), "a");
    EXPECT_EQ(window->GetList()->GetItemCount(), 0);
}

TEST_F(PresetWindowOperations, AFailingSaveShowsOneErrorAndLeavesTheFile)
{
    NamedWindow* window = OpenWith(Basic);
    const std::string before = FileBytes();
    // Directories hold the names of the next temporary files beside the preset file.
    const std::filesystem::path file = test::PresetFileOf(named.manager);
    const std::string probe = platform::CreateTemporaryFileBeside(file.string());
    platform::RemoveTemporaryFile(probe);
    const std::string stem = probe.substr(0, probe.rfind('.', probe.size() - 5) + 1);
    const unsigned next = unsigned(std::stoul(probe.substr(stem.size()))) + 1;
    for (unsigned n = next; n < next + 100; ++n)
        std::filesystem::create_directory(stem + std::to_string(n) + ".tmp");
    answers = {{PresetDialogAnswer::Yes}};
    window->GetList()->SelectItem(0, false);
    for (MControl* child : window->GetList()->GetChildren())
        if (child->GetId() == MString("delete"))
            static_cast<MButton*>(child)->ClickedEvent.Fire(MOnClickParams());
    for (unsigned n = next; n < next + 100; ++n)
        std::filesystem::remove(stem + std::to_string(n) + ".tmp");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].rfind("error: ", 0), 0u) << shown[1];
    EXPECT_EQ(FileBytes(), before);
    // The list was not changed after the failure.
    EXPECT_EQ(window->GetList()->GetItemCount(), 1);
}

std::string ExportOutline(const std::filesystem::path& file)
{
    return test::RunPythonScript("presets/window/export_outline_oracle.py", {file.string()});
}

const char* const WithRandomizer = "<preset name=\"a\" level=\"1\"/><Directory Name=\"F\" Extra=\"x\">"
                                   "<preset name=\"b\" level=\"2\"/></Directory>"
                                   "<Directory Name=\"Randomizer\"><preset name=\"r\" level=\"8\"/></Directory>";

TEST_F(PresetWindowOperations, ExportWritesTheRootOrTheFolderAsTheFileHoldsIt)
{
    test::TempDir dir;
    NamedWindow* window = OpenWith(WithRandomizer, " ExchangeIndex=\"4\" LastOnlineExchange=\"2026-01-01 10:00:00\"");
    const std::string before = FileBytes();
    window->ExportPresetDirectory(); // cancelled
    EXPECT_EQ(shown.back(), "file: Export preset directory (save)");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "all.mpresets"));

    chosenFile = dir.Path() / "all.mpresets";
    window->ExportPresetDirectory();
    EXPECT_EQ(ExportOutline(chosenFile),
              "presets(ExchangeIndex=4 LastOnlineExchange=2026-01-01 10:00:00){preset(name=a)+hex "
              "Directory(Extra=x Name=F){preset(name=b)+hex} Directory(Name=Randomizer){preset(name=r)+hex}}\n");
    EXPECT_EQ(FileBytes(), before);

    SelectFolder(window, 0);
    chosenFile = dir.Path() / "folder.mpresets";
    window->ExportPresetDirectory();
    EXPECT_EQ(ExportOutline(chosenFile), "Directory(Extra=x Name=F){preset(name=b)+hex}\n");
}

TEST_F(PresetWindowOperations, ImportReplacesTheFolderContentKeepingItsNameAndAttributes)
{
    test::TempDir dir;
    chosenFile = dir.Path() / "in.mpresets";
    test::WriteFileBytes(chosenFile, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Directory Name=\"Other\" "
                                     "Extra=\"y\"><preset name=\"n\" level=\"6\"/><Directory Name=\"S\"/>"
                                     "</Directory>\n");
    NamedWindow* window = OpenWith(WithRandomizer, " ExchangeIndex=\"4\"");
    SelectFolder(window, 0);
    answers = {{PresetDialogAnswer::No}};
    const std::string before = FileBytes();
    window->ImportPresetDirectory();
    EXPECT_EQ(FileBytes(), before);

    answers = {{PresetDialogAnswer::Yes}};
    window->ImportPresetDirectory();
    EXPECT_EQ(shown.back(), "question: This function will replace remove all presets in selected directory and "
                            "replace them with presets loaded from the file. Are you sure you want to continue?");
    EXPECT_EQ(FileOutline(), "a(1) D:F{n(6) D:S{}} D:Randomizer{r(8)}");
    MXMLItem document;
    document.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
    EXPECT_EQ(U8(document.GetChild(1)->GetAttribute("Extra", "-")), "x");
    // The tree is filled anew with the root selected.
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem());
    EXPECT_EQ(U8(window->GetRootItem()->GetChild(0)->GetChild(0)->caption), "S");

    // Into the root: every folder and preset goes, the randomizer too; the root keeps its attributes.
    window->GetTree()->SetSelected(window->GetRootItem(), true);
    answers = {{PresetDialogAnswer::Yes}};
    window->ImportPresetDirectory();
    EXPECT_EQ(FileOutline(), "n(6) D:S{}");
    document.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
    EXPECT_EQ(document.GetAttribute("ExchangeIndex", 0), 4);
    EXPECT_EQ(window->GetList()->GetItemCount(), 1);
}

TEST_F(PresetWindowOperations, ImportRefusesFilesItCannotUseAndChangesNothing)
{
    test::TempDir dir;
    NamedWindow* window = OpenWith(WithRandomizer);
    const std::string before = FileBytes();
    chosenFile = dir.Path() / "bad.mpresets";
    const struct {
        const char* bytes;
        const char* message;
    } cases[] = {
        {"<presets><preset name=\"x\"></presets>", nullptr}, // the parser's own message
        {"<presets><Directory Name=\"ok\"><Directory Extra=\"1\"/></Directory></presets>",
         "error: Could not find required attribute (Name)."},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(chosenFile, c.bytes);
        shown.clear();
        answers = {{PresetDialogAnswer::Yes}};
        window->GetTree()->SetSelected(window->GetRootItem(), true);
        window->GetList()->GetChildren();
        for (MControl* child : window->GetTree()->GetChildren())
            if (child->GetId() == MString("import"))
                static_cast<MButton*>(child)->ClickedEvent.Fire(MOnClickParams());
        ASSERT_EQ(shown.size(), 2u) << c.bytes;
        EXPECT_EQ(shown[0], "file: Import preset directory (open)");
        if (c.message)
            EXPECT_EQ(shown[1], c.message);
        else
            EXPECT_EQ(shown[1].rfind("error: ", 0), 0u) << shown[1];
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(window->GetDocument().GetChildCount(), 3);
    }
}

} // namespace
