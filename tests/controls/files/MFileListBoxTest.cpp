/*
 * Exercises a file list box over a sandbox directory: listing with or without an extension filter,
 * the order of rows, and renaming and deleting through its buttons. ScriptedFileDialogs answers
 * the text and question dialogs from its typed and yes fields and logs each one. The tests then
 * check the files on disk, the shown rows and the current file. A filter with one extension hides
 * it in the rows and adds it back on rename. Names that leave the directory or hit an existing
 * file are refused with an error box, and save and load keep an exact-case selection.
 */
#include "controls/files/MFileListBox.h"

#include "controls/basic/MButton.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/controls/files/ScriptedFileDialogs.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace test;

namespace {

class MFileListBoxTest : public ControlWindowTest {
protected:
    // Each call builds a new window and list, which replaces any earlier one.
    MFileListBox* MakeList()
    {
        window = MakeWindow("files", MPoint(300, 400));
        auto* list = new MFileListBox(window.get(), MString("FileList"), false);
        window->SetLayout(list);
        list->CreateButtons();
        ShowWindow(window.get());
        return list;
    }
    // Each file's content is its own name, so reading it back shows whether a refused rename
    // overwrote it.
    void Files(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            MakeFile(dir.Path() / name, name);
    }
    // Collects the shown text of each row, which may lack the extension.
    static std::vector<std::string> Rows(MFileListBox* list)
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItem(i)->displayText.ToUTF8());
        return rows;
    }
    std::string Current(MFileListBox* list) { return list->GetCurrentFileName().ToUTF8(); }
    // Searches only the list's direct children for the button. The 200 ms wait covers the input
    // block after a modal run.
    void Press(MFileListBox* list, const char* id)
    {
        for (MControl* child : list->GetChildren())
            if (child->GetId() == MString(id))
                dynamic_cast<MButton*>(child)->ClickedEvent.Fire(MOnClickParams(child, 0, 0));
        RunFor(200);
    }
    bool OnDisk(const char* name) const { return fs::exists(dir.Path() / name); }

    SandboxDir dir;
    std::unique_ptr<MControl> window;
    ScriptedFileDialogs dialogs;
};

TEST_F(MFileListBoxTest, OneExtensionIsHiddenAndAddedBackOnRename)
{
    Files({"song.wav", "notes.txt"});
    fs::create_directories(dir.Path() / "folder.wav");
    MFileFilter wav;
    wav.Add(MString("Audio"), MString("wav"));
    MFileListBox* list = MakeList();
    list->SetDirectory(dir[""], &wav);
    // The "folder.wav" directory matches the filter but is not listed, and "notes.txt" is filtered
    // out.
    EXPECT_EQ(Rows(list), (std::vector<std::string> {"song"})) << "directories are never listed";
    EXPECT_EQ(Current(list), "song.wav");
    EXPECT_EQ(list->GetCurrentFilePath(), dir["song.wav"]);

    // The spaces are trimmed and the hidden ".wav" is added back, so the file becomes "take.wav".
    dialogs.typed = "  take ";
    Press(list, "rename");
    ASSERT_EQ(dialogs.log.size(), 1u);
    EXPECT_NE(dialogs.log[0].find("\"song\" to"), std::string::npos) << dialogs.log[0];
    // The dialog offers the shown name without its extension for editing.
    EXPECT_TRUE(dialogs.log[0].ends_with("[song]")) << "the shown name to edit";
    EXPECT_TRUE(OnDisk("take.wav"));
    EXPECT_FALSE(OnDisk("song.wav"));
    EXPECT_EQ(Rows(list), (std::vector<std::string> {"take"}));
    EXPECT_EQ(Current(list), "take.wav");
}

TEST_F(MFileListBoxTest, TwoExtensionsOrNoneShowAndRenameFullNames)
{
    MFileFilter two;
    two.Add(MString("Texts"), MString("txt;md"));
    for (const MFileFilter* filter : std::vector<const MFileFilter*> {&two, nullptr}) {
        SCOPED_TRACE(filter ? "two extensions" : "no filter");
        // The directory is emptied and made again on each pass, so each filter starts from a
        // single "a.txt".
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
        Files({"a.txt"});
        MFileListBox* list = MakeList();
        list->SetDirectory(dir[""], filter);
        EXPECT_EQ(Rows(list), (std::vector<std::string> {"a.txt"}));
        // With two extensions or none nothing is hidden, so the typed name, extension included, is
        // used as it stands.
        dialogs.typed = "b.md";
        Press(list, "rename");
        EXPECT_TRUE(OnDisk("b.md"));
        EXPECT_FALSE(OnDisk("a.txt"));
        EXPECT_EQ(Rows(list), (std::vector<std::string> {"b.md"}));
    }
}

TEST_F(MFileListBoxTest, HiddenFilesAreListedAndRowsFollowTheShownText)
{
    Files({"a.b.wav", "a.wav", ".hidden.wav", "B.wav", "c.txt"});
    MFileFilter wav;
    wav.Add(MString("Audio"), MString("wav"));
    MFileListBox* list = MakeList();
    list->SetDirectory(dir[""], &wav);
    // Rows are ordered by shown text with case folded, and hidden files are listed. "a" comes
    // before "a.b" as its prefix.
    EXPECT_EQ(Rows(list), (std::vector<std::string> {".hidden", "a", "a.b", "B"}));
    list->SetDirectory(dir[""], nullptr);
    // Without the filter, "a.b.wav" comes before "a.wav" because "b" sorts before "w" at the third
    // character.
    EXPECT_EQ(Rows(list), (std::vector<std::string> {".hidden.wav", "a.b.wav", "a.wav", "B.wav", "c.txt"}));
    list->SetDirectory(dir["missing"], nullptr);
    // A missing directory lists nothing and leaves no current path.
    EXPECT_TRUE(Rows(list).empty()) << "a missing directory lists nothing";
    EXPECT_EQ(list->GetCurrentFilePath(), MString());
}

TEST_F(MFileListBoxTest, ARenamedRowMovesToItsPlaceAndStaysCurrent)
{
    Files({"a.txt", "b.txt", "c.txt"});
    MFileListBox* list = MakeList();
    list->SetDirectory(dir[""], nullptr);
    list->SelectFile(MString("a.txt"));
    dialogs.typed = "z.txt";
    Press(list, "rename");
    // The renamed row moves to its sorted place at index 2 and stays current.
    EXPECT_EQ(Rows(list), (std::vector<std::string> {"b.txt", "c.txt", "z.txt"}));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(Current(list), "z.txt");

    // With no typed text the dialog is cancelled and the rows stay as they were.
    dialogs.typed.reset();
    Press(list, "rename");
    EXPECT_EQ(Rows(list), (std::vector<std::string> {"b.txt", "c.txt", "z.txt"})) << "cancelled";
}

TEST_F(MFileListBoxTest, ARenamedRowMovesEitherWayToItsPlace)
{
    // Each case renames one of five files and gives the expected rows and the index of the current
    // row after the move, whether it moves up or down.
    const struct {
        const char* from;
        const char* to;
        std::vector<std::string> rows;
        int32_t current;
    } cases[] = {
        {"e.txt", "aa.txt", {"a.txt", "aa.txt", "b.txt", "c.txt", "d.txt"}, 1},
        {"a.txt", "cc.txt", {"b.txt", "c.txt", "cc.txt", "d.txt", "e.txt"}, 2},
        {"c.txt", "c2.txt", {"a.txt", "b.txt", "c2.txt", "d.txt", "e.txt"}, 2},
        {"b.txt", "0.txt", {"0.txt", "a.txt", "c.txt", "d.txt", "e.txt"}, 0},
        {"b.txt", "z.txt", {"a.txt", "c.txt", "d.txt", "e.txt", "z.txt"}, 4},
    };
    for (const auto& c : cases) {
        SandboxDir folder;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            MakeFile(folder.Path() / name, name);
        MFileListBox* list = MakeList();
        list->SetDirectory(folder[""], nullptr);
        list->SelectFile(MString(c.from));
        dialogs.typed = c.to;
        Press(list, "rename");
        EXPECT_EQ(Rows(list), c.rows) << c.from << " -> " << c.to;
        EXPECT_EQ(list->GetSelectedIndex(), c.current) << c.from << " -> " << c.to;
        EXPECT_EQ(Current(list), c.to);
    }
}

TEST_F(MFileListBoxTest, TypedNamesLeavingTheDirectoryOrHittingAFileAreRefused)
{
    Files({"a.txt", "b.txt"});
    MFileListBox* list = MakeList();
    list->SetDirectory(dir[""], nullptr);
    // The names are a parent step, a subdirectory, "..", and an existing file. Each brings the
    // text dialog and then an error box, and both files keep their contents.
    for (const char* typed : {"../x", "sub/x", "..", "b.txt"}) {
        SCOPED_TRACE(typed);
        dialogs.log.clear();
        list->SelectFile(MString("a.txt"));
        dialogs.typed = typed;
        Press(list, "rename");
        ASSERT_EQ(dialogs.log.size(), 2u) << "the text dialog, then the error box";
        EXPECT_EQ(dialogs.log[1].rfind(Translated("Error"), 0), 0u) << dialogs.log[1];
        EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "a.txt");
        EXPECT_EQ(ReadFile(dir.Path() / "b.txt"), "b.txt");
        EXPECT_EQ(Rows(list), (std::vector<std::string> {"a.txt", "b.txt"}));
        EXPECT_EQ(Current(list), "a.txt");
    }
    // Nothing was made outside the directory or in a subdirectory.
    EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "x"));
    EXPECT_FALSE(fs::exists(dir.Path() / "sub"));
}

TEST_F(MFileListBoxTest, DeleteAsksWithNoAsDefaultAndRemovesTheRow)
{
    Files({"a.txt", "b.txt"});
    MFileListBox* list = MakeList();
    list->SetDirectory(dir[""], nullptr);
    list->SelectFile(MString("b.txt"));
    dialogs.yes = false;
    Press(list, "delete");
    EXPECT_TRUE(OnDisk("b.txt")) << "answered No";
    ASSERT_EQ(dialogs.log.size(), 1u);
    // The question names the file being deleted.
    EXPECT_NE(dialogs.log[0].find("b.txt"), std::string::npos);
    dialogs.yes = true;
    Press(list, "delete");
    EXPECT_FALSE(OnDisk("b.txt"));
    EXPECT_EQ(Rows(list), (std::vector<std::string> {"a.txt"}));
    // Deleting the last row moves the current row back to the new last one, "a.txt".
    EXPECT_EQ(Current(list), "a.txt") << "the current row is clamped";
    Press(list, "delete");
    EXPECT_TRUE(Rows(list).empty());
    EXPECT_EQ(list->GetCurrentItem(), nullptr);

    // Nothing current: Rename and Delete do nothing at all.
    dialogs.log.clear();
    dialogs.typed = "x";
    Press(list, "rename");
    Press(list, "delete");
    EXPECT_TRUE(dialogs.log.empty());
}

TEST_F(MFileListBoxTest, NamesDifferingInCaseSelectTheExactOne)
{
    Files({"A.txt", "a.txt"});
    MFileListBox* list = MakeList();
    list->SetDirectory(dir[""], nullptr);
    // "A.txt" and "a.txt" are two files, which needs a file system that tells case apart.
    ASSERT_EQ(list->GetItemCount(), 2);
    for (const char* name : {"A.txt", "a.txt"}) {
        SCOPED_TRACE(name);
        const int32_t i = list->FindFile(MString(name));
        ASSERT_GE(i, 0);
        EXPECT_EQ(list->GetItem(i)->fileName.ToUTF8(), name);
        list->SelectFile(MString(name));
        EXPECT_EQ(Current(list), name);

        // The state is saved, the other file selected, and the state loaded again, which must
        // restore the exact name and not its folded twin.
        MXMLItem state(nullptr, MString("state"));
        list->SaveState(state);
        list->SelectFile(MString(std::string(name) == "A.txt" ? "a.txt" : "A.txt"));
        list->LoadState(state);
        EXPECT_EQ(Current(list), name) << "the saved current file";
    }
    // With no exact match, the lookup falls back to the case-folded match.
    EXPECT_GE(list->FindFile(MString("A.TXT")), 0) << "else the folded match";
}

} // namespace
