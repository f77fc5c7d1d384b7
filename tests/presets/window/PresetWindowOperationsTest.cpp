// The preset window's operations, each checked by reading the preset file back.
#include "controls/basic/MButton.h"
#include "platform/AtomicFile.h"
#include "presets/manager/MPresetManagerT.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/TempDir.h"
#include "tests/presets/window/PresetWindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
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
    // Children are joined with single spaces, and folders nest their contents in braces. For
    // example, Basic gives "a(1) D:F{b(2) D:Sub{c(3)}}".
    std::string out;
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem& child = *item.GetChild(i);
        if (!out.empty())
            out += " ";
        // A folder without a Name shows as "D:?". Its children are outlined recursively.
        if (child.GetName() == MString("Directory")) {
            out += "D:" + U8(child.GetAttribute("Name", "?")) + "{" + Outline(child) + "}";
            continue;
        }
        MXMLItem decoded;
        // The level is read from the decoded settings and not from the stored element, and -1
        // means it is absent. A preset without a name shows as "-".
        MPresetManagerBase::DecodeStoredPreset(child, decoded);
        out += U8(child.GetAttribute("name", "-")) + "(" + std::to_string(decoded.GetAttribute("level", -1)) + ")";
    }
    return out;
}

class PresetWindowOperations : public test::PresetWindowTest {
protected:
    // The file is written before the window opens, so the window reads this body.
    NamedWindow* OpenWith(const std::string& body, const std::string& rootAttributes = "")
    {
        test::WritePresetFile(named.manager, body, rootAttributes);
        return Open(named);
    }
    // The outline is read back from the file on disk, so checks see what was saved rather than the
    // window's document in memory.
    std::string FileOutline()
    {
        MXMLItem document;
        document.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
        return Outline(document);
    }
    std::string FileBytes() { return test::FileBytes(test::PresetFileOf(named.manager)); }
    // The index counts the root's children, folders and presets together. Deliver passes the
    // selection change to the window so that its list shows that folder.
    void SelectFolder(NamedWindow* window, int32_t index)
    {
        window->GetTree()->SetSelected(window->GetRootItem()->GetChild(index), true);
        Deliver();
    }
    // A click on the button of that name below the pane: the operation runs in its error handler.
    static void ClickButton(MControl* pane, const char* name)
    {
        // Buttons are found by id among the pane's direct children. A child with that id is
        // assumed to be an MButton, and every match is clicked.
        for (MControl* child : pane->GetChildren())
            if (child->GetId() == MString(name))
                static_cast<MButton*>(child)->ClickedEvent.Fire(MOnClickParams());
    }

    NamedOwner named;
};

const char* const Basic = "<preset name=\"a\" level=\"1\"/><Directory Name=\"F\"><preset name=\"b\" level=\"2\"/>"
                          "<Directory Name=\"Sub\"><preset name=\"c\" level=\"3\"/></Directory></Directory>";

TEST_F(PresetWindowOperations, NewFolderKeepsTheTypedNameAndRenameChangesIt)
{
    NamedWindow* window = OpenWith(Basic);
    // The three queued answers are used in order, one per NewFolder call: a name with a trailing
    // space, a name equal to the existing "F", and a cancel.
    answers = {{PresetDialogAnswer::Ok, "New folder "}, {PresetDialogAnswer::Ok, "F"}, {PresetDialogAnswer::Cancel}};
    window->NewFolder();
    // The dialog's proposal is the same text that the first answer types, so the dialog shows "New
    // folder " before it is answered.
    EXPECT_EQ(shown.front(), "text: Enter name of the new folder [New folder ]");
    // The new folder becomes the selected item, and since it is empty the list has no rows.
    EXPECT_EQ(U8(window->GetTree()->GetSelectedItem()->caption), "New folder ");
    EXPECT_EQ(window->GetList()->GetItemCount(), 0);
    // The root is selected again so that the next folder goes beside the first one rather than
    // inside it.
    window->GetTree()->SetSelected(window->GetRootItem(), false);
    window->NewFolder(); // a second "F" beside the first
    window->GetTree()->SetSelected(window->GetRootItem(), false);
    window->NewFolder(); // cancelled
    // The trailing space survives the save, a duplicate "F" is allowed beside the first, and the
    // cancelled call adds nothing.
    EXPECT_EQ(FileOutline(), "a(1) D:F{b(2) D:Sub{c(3)}} D:New folder {} D:F{}");
    EXPECT_EQ(U8(window->GetRootItem()->GetChild(1)->caption), "New folder ");
    // After the cancelled call the root stays selected.
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem());

    SelectFolder(window, 0);
    answers = {{PresetDialogAnswer::Ok, "Randomizer"}};
    window->RenameFolder();
    // The rename keeps the folder's presets and subfolder and changes only its Name.
    EXPECT_EQ(FileOutline(), "a(1) D:Randomizer{b(2) D:Sub{c(3)}} D:New folder {} D:F{}");
    // Shown until the tree is filled again.
    EXPECT_EQ(window->GetRootItem()->GetChild(0)->caption, MString("Randomizer"));
}

TEST_F(PresetWindowOperations, DeleteFolderTakesItsPresetsAndSubFoldersAndSelectsItsParent)
{
    NamedWindow* window = OpenWith(Basic);
    SelectFolder(window, 0);
    answers = {{PresetDialogAnswer::No}};
    // Answering No to the confirmation leaves the file as it was.
    window->DeleteFolder();
    EXPECT_EQ(FileOutline(), "a(1) D:F{b(2) D:Sub{c(3)}}");
    answers = {{PresetDialogAnswer::Yes}};
    window->DeleteFolder();
    EXPECT_EQ(shown.back(), "question: Are you sure you want to delete selected folder including all presets and "
                            "subfolders?");
    // Yes removes F together with preset b, subfolder Sub and Sub's preset c.
    EXPECT_EQ(FileOutline(), "a(1)");
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem());
    // With the root selected again, the list shows the root's one preset, "a".
    EXPECT_EQ(window->GetList()->GetItemCount(), 1);
    // No answer is queued here, and the file stays unchanged.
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
    // The current preset's id joins the folder name and the preset name with "~", giving "F~b" for
    // preset b in folder F.
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().id), "F~b");
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().name), "b");
    // Loading leaves the window open.
    EXPECT_TRUE(window->IsVisible());

    // Sub holds only preset c, so every random load from that folder must give level 3. The five
    // tries check that repeatedly.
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
    // A cancelled name dialog leaves the file byte for byte as it was, and the window's document
    // keeps its two root children.
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(window->GetDocument().GetChildCount(), 2);
    EXPECT_EQ(shown.back(), "text: Enter name of the new preset [Preset 2]");

    // The new preset stores the owner's level at the time it is added.
    named.level = 7;
    answers = {{PresetDialogAnswer::Ok, "Lead ", "info"}};
    window->AddPreset();
    // The preset is appended at the end of the root because the root is selected, and the name
    // keeps its trailing space.
    EXPECT_EQ(FileOutline(), "a(1) D:F{b(2) D:Sub{c(3)}} Lead (7)");
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().name), "Lead ");
    // A completed add makes the preset current and closes the window.
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(PresetWindowOperations, RenameAcceptsAnEmptyNameAndReplaceKeepsNameInfoAndIndex)
{
    NamedWindow* window =
        OpenWith("<preset name=\"a\" info=\"i\" ExchangeIndex=\"12\" level=\"1\"/><preset name=\"b\" level=\"2\"/>");
    window->GetList()->SelectItem(1, false);
    answers = {{PresetDialogAnswer::Ok, "", "new info"}};
    window->RenamePreset();
    // An empty name is stored as is, so the outline shows "(2)". The info from the second field is
    // saved with it.
    EXPECT_EQ(FileOutline(), "a(1) (2)");
    EXPECT_EQ(window->GetDocument().GetChild(1)->GetAttribute("info", "-"), MString("new info"));
    // The list shows "Unnamed preset" for the empty name.
    EXPECT_EQ(U8(window->GetList()->GetItem(1)->GetText()), "Unnamed preset");
    EXPECT_EQ(named.manager.GetCurrentPreset().name, MString());

    window->GetList()->SelectItem(0, false);
    named.level = 9;
    answers = {{PresetDialogAnswer::No}};
    // Answering No to the replace question leaves the file unchanged.
    window->ReplacePreset();
    EXPECT_EQ(FileOutline(), "a(1) (2)");
    answers = {{PresetDialogAnswer::Yes}};
    window->ReplacePreset();
    // Yes stores the current level 9 into preset a.
    EXPECT_EQ(FileOutline(), "a(9) (2)");
    MXMLItem document;
    document.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
    // After the replace, the stored info and the ExchangeIndex inside the decoded settings still
    // hold their old values.
    EXPECT_EQ(document.GetChild(0)->GetAttribute("info", "-"), MString("i"));
    MXMLItem decoded;
    MPresetManagerBase::DecodeStoredPreset(*document.GetChild(0), decoded);
    EXPECT_EQ(decoded.GetAttribute("ExchangeIndex", 0), 12);
    // Like an add, a completed replace closes the window.
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(PresetWindowOperations, DeleteKeepsTheCurrentPresetRecord)
{
    NamedWindow* window = OpenWith(Basic);
    window->GetList()->SelectItem(0, false);
    window->LoadSelectedPreset();
    answers = {{PresetDialogAnswer::Yes}};
    window->DeletePreset();
    // Deleting the loaded preset removes it from the file, but the manager's current preset record
    // still holds its id.
    EXPECT_EQ(FileOutline(), "D:F{b(2) D:Sub{c(3)}}");
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().id), "a");
    // The root's only other child is a folder, and the list has no rows left.
    EXPECT_EQ(window->GetList()->GetItemCount(), 0);
}

TEST_F(PresetWindowOperations, AFailingSaveShowsOneErrorAndLeavesTheFile)
{
    NamedWindow* window = OpenWith(Basic);
    const std::string before = FileBytes();
    // Directories hold the names of the next temporary files beside the preset file.
    const std::filesystem::path file = test::PresetFileOf(named.manager);
    // A temporary file is created and removed again only to learn the name pattern the save will
    // use.
    const std::string probe = platform::CreateTemporaryFileBeside(file.string());
    platform::RemoveTemporaryFile(probe);
    // The stem keeps everything up to the dot before the counter. For a probe "p.42.tmp", the
    // search starts before ".tmp" and finds the first dot, so the stem is "p." and the counter is
    // 42.
    const std::string stem = probe.substr(0, probe.rfind('.', probe.size() - 5) + 1);
    // Continuing that example, the counter gives next = 43.
    const unsigned next = unsigned(std::stoul(probe.substr(stem.size()))) + 1;
    // Directories named p.43.tmp through p.142.tmp take the next 100 names, so creating any of
    // them fails.
    for (unsigned n = next; n < next + 100; ++n)
        std::filesystem::create_directory(stem + std::to_string(n) + ".tmp");
    // Yes answers the delete question, so the dialogs shown are the question and then one error.
    answers = {{PresetDialogAnswer::Yes}};
    window->GetList()->SelectItem(0, false);
    // The click goes through the button so that the error handler shows the failure as a dialog.
    ClickButton(window->GetList(), "delete");
    // The blocking directories are removed before the checks, which read the file.
    for (unsigned n = next; n < next + 100; ++n)
        std::filesystem::remove(stem + std::to_string(n) + ".tmp");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].rfind("error: ", 0), 0u) << shown[1];
    // The file is unchanged, but the window's document already lacks the preset.
    EXPECT_EQ(FileBytes(), before);
    // The list shows the document, which no longer holds the preset.
    EXPECT_EQ(window->GetList()->GetItemCount(), 0);
}

// Every folder item and preset row of the window stands for an element of its document.
void ExpectViewsShowOnlyTheDocument(NamedWindow* window)
{
    // The address of every element in the document, the root included, is collected recursively.
    std::set<const MXMLItem*> elements;
    const std::function<void(MXMLItem&)> collect = [&](MXMLItem& element) {
        elements.insert(&element);
        for (int32_t i = 0; i < element.GetChildCount(); ++i)
            collect(*element.GetChild(i));
    };
    collect(window->GetDocument());
    using Item = MPresetManagerT<NamedOwner>::PresetTree;
    const std::function<void(Item*)> check = [&](Item* item) {
        // A tree item whose node is not one of the collected elements points at something outside
        // the document.
        EXPECT_TRUE(elements.count(item->node)) << "folder item " << U8(item->caption);
        for (int32_t i = 0; i < item->GetChildCount(); ++i)
            check(item->GetChild(i));
    };
    check(window->GetRootItem());
    // Each list row's user value must point at a document element.
    for (int32_t row = 0; row < window->GetList()->GetItemCount(); ++row)
        EXPECT_TRUE(elements.count(window->GetList()->GetItem(row)->userValue.GetPointer<MXMLItem>()))
            << "row " << row;
}

// While it lives a folder stands in place of the preset file, so every save fails.
struct FailingSaves {
    // The preset file is replaced by an empty directory, so writing to that path fails.
    explicit FailingSaves(std::filesystem::path file) : file(std::move(file))
    {
        std::filesystem::remove(this->file);
        std::filesystem::create_directory(this->file);
    }
    // Removing the directory leaves no preset file behind. Each case writes a new one when it
    // opens the window.
    ~FailingSaves() { std::filesystem::remove(file); }
    std::filesystem::path file;
};

// Deleting a preset or a folder, or importing over a folder, removes
// elements before the save; when the save fails, the views already show the
// document without them, and a click on what was there uses nothing removed.
TEST_F(PresetWindowOperations, AFailingSaveLeavesNoRowOrFolderOfRemovedElements)
{
    test::TempDir dir;
    // The import source holds a folder named "Other" with one preset and one subfolder.
    chosenFile = dir.Path() / "in.mpresets";
    test::WriteFileBytes(chosenFile,
                         "<Directory Name=\"Other\"><preset name=\"n\" level=\"6\"/>"
                         "<Directory Name=\"S\"/></Directory>");
    // For both delete cases, loading the selected row touches whatever the list now shows.
    const auto loadTheSelectedRow = [](NamedWindow* window) { ClickButton(window->GetList(), "load"); };
    const struct {
        const char* operation;
        // The folder index counts the root's children, so 0 is F in Basic.
        int32_t folder; // selected before the operation; -1 the root
        bool inTree; // the button is below the tree, else below the list
        const char* button;
        // A click on what showed the removed preset or folder.
        std::function<void(NamedWindow*)> clickWhereItWas;
    } cases[] = {
        {"delete preset", -1, false, "delete", loadTheSelectedRow},
        {"delete folder", 0, true, "delete", loadTheSelectedRow},
        {"import", 0, true, "import",
         [](NamedWindow* window) {
             // For import, this selects the first child of F. That child was Sub before the import
             // and would be S after it.
             window->GetTree()->SetSelected(window->GetRootItem()->GetChild(0)->GetChild(0), true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // Each case writes Basic again and reopens the window, so earlier cases do not carry over.
        NamedWindow* window = OpenWith(Basic);
        if (c.folder >= 0)
            SelectFolder(window, c.folder);
        window->GetList()->SelectItem(0, false);
        // Clearing the shown dialogs here keeps only this case's dialogs.
        shown.clear();
        // Yes answers the confirmation question that comes before the removal.
        answers = {{PresetDialogAnswer::Yes}};
        {
            // Saves fail only within this scope, while the click runs.
            FailingSaves failing(test::PresetFileOf(named.manager));
            ClickButton(c.inTree ? static_cast<MControl*>(window->GetTree()) : window->GetList(), c.button);
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().rfind("error: ", 0), 0u) << shown.back();
        // The views are checked once right after the failure and again after the click where the
        // removed item was.
        ExpectViewsShowOnlyTheDocument(window);
        c.clickWhereItWas(window);
        Deliver();
        ExpectViewsShowOnlyTheDocument(window);
    }
}

std::string ExportOutline(const std::filesystem::path& file)
{
    // A Python script reads the exported file and prints its outline, which the tests compare as
    // text.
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
    // chosenFile is still empty, so the file dialog is cancelled and nothing is written.
    window->ExportPresetDirectory(); // cancelled
    EXPECT_EQ(shown.back(), "file: Export preset directory (save)");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "all.mpresets"));

    chosenFile = dir.Path() / "all.mpresets";
    window->ExportPresetDirectory();
    // Exporting from the root writes the root's attributes, each folder's own attributes and the
    // Randomizer folder. Presets are written in their stored form rather than decoded.
    EXPECT_EQ(ExportOutline(chosenFile),
              "presets(ExchangeIndex=4 LastOnlineExchange=2026-01-01 10:00:00){preset(name=a)+hex "
              "Directory(Extra=x Name=F){preset(name=b)+hex} Directory(Name=Randomizer){preset(name=r)+hex}}\n");
    // Exporting does not change the preset file.
    EXPECT_EQ(FileBytes(), before);

    SelectFolder(window, 0);
    chosenFile = dir.Path() / "folder.mpresets";
    window->ExportPresetDirectory();
    // With folder F selected, only F is written, with its attributes.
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
    // Answering No to the question leaves the file unchanged.
    EXPECT_EQ(FileBytes(), before);

    answers = {{PresetDialogAnswer::Yes}};
    window->ImportPresetDirectory();
    EXPECT_EQ(shown.back(), "question: This function will replace remove all presets in selected directory and "
                            "replace them with presets loaded from the file. Are you sure you want to continue?");
    // F's content is replaced by the imported preset and subfolder. F keeps its own Name and does
    // not take "Other".
    EXPECT_EQ(FileOutline(), "a(1) D:F{n(6) D:S{}} D:Randomizer{r(8)}");
    MXMLItem document;
    document.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
    // F also keeps its own Extra value "x" rather than the imported "y".
    EXPECT_EQ(U8(document.GetChild(1)->GetAttribute("Extra", "-")), "x");
    // The tree is filled anew with the root selected.
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem());
    // The refilled tree shows the imported subfolder S under F.
    EXPECT_EQ(U8(window->GetRootItem()->GetChild(0)->GetChild(0)->caption), "S");

    // Into the root: every folder and preset goes, the randomizer too; the root keeps its attributes.
    window->GetTree()->SetSelected(window->GetRootItem(), true);
    answers = {{PresetDialogAnswer::Yes}};
    window->ImportPresetDirectory();
    // Importing into the root replaces all of its children, the Randomizer folder included.
    EXPECT_EQ(FileOutline(), "n(6) D:S{}");
    document.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
    // The root keeps its ExchangeIndex attribute.
    EXPECT_EQ(document.GetAttribute("ExchangeIndex", 0), 4);
    // The list shows the one imported root preset.
    EXPECT_EQ(window->GetList()->GetItemCount(), 1);
}

TEST_F(PresetWindowOperations, ImportRefusesFilesItCannotUseAndChangesNothing)
{
    test::TempDir dir;
    NamedWindow* window = OpenWith(WithRandomizer);
    const std::string before = FileBytes();
    chosenFile = dir.Path() / "bad.mpresets";
    // The first case is malformed XML, with an unclosed preset element. The second has a nested
    // folder without a Name.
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
        ClickButton(window->GetTree(), "import");
        // Exactly two dialogs appear, the open dialog and one error, so no confirmation question
        // is asked for these files.
        ASSERT_EQ(shown.size(), 2u) << c.bytes;
        EXPECT_EQ(shown[0], "file: Import preset directory (open)");
        if (c.message)
            EXPECT_EQ(shown[1], c.message);
        else
            EXPECT_EQ(shown[1].rfind("error: ", 0), 0u) << shown[1];
        EXPECT_EQ(FileBytes(), before);
        // The window's document still has its three root children, so nothing was removed before
        // the failure.
        EXPECT_EQ(window->GetDocument().GetChildCount(), 3);
    }
}

} // namespace
