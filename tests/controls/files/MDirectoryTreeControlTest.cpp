/*
 * Drives a directory tree control inside a sandbox directory by showing it in a window and firing
 * its buttons' click events. Each test builds the tree through the fixture and then checks the
 * selection, the shown rows and the files on disk. Create, rename and delete open modal dialogs,
 * and ScriptedDirectoryDialogs answers them from the fields the test set beforehand. It also logs
 * each dialog, so a test can check which prompts, questions or error boxes appeared and in what
 * order. Saved state, the places menu and the empty root, which lists "/", are covered as well.
 */
#include "controls/files/MDirectoryTreeControl.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "controls/lists/MMenu.h"
#include "foundation/system/MFile.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace test;

namespace {

// Answers the tree's dialogs while they wait: the text dialog gets the text
// and OK (or is cancelled without one), questions the answer, error boxes are
// closed; each is logged.
class ScriptedDirectoryDialogs {
public:
    // Installs one handler that is called for each modal window while it waits. The window's type
    // decides how it is answered.
    ScriptedDirectoryDialogs()
    {
        // The handler captures this, so the object must outlive the handler; the destructor clears
        // it.
        MSetModalIdleHandler([this](MControl* window) {
            if (auto* text = dynamic_cast<MEditTextDialog*>(window)) {
                log.push_back("text: " + text->GetEdit()->GetCaption().ToUTF8());
                // Only an empty optional cancels. An empty string is still typed in and confirmed
                // with OK, which is how the rename test sends "".
                if (!typed) {
                    window->EndModal(int32_t(MModalValue::Cancel));
                    return;
                }
                // Builds the text from the exact units and length, so a name with an embedded null
                // such as "x\0y" reaches the dialog whole.
                text->SetEditText(MString::FromUnits(typed->data(), int32_t(typed->size())));
                window->EndModal(int32_t(MModalValue::Ok));
            } else if (auto* box = dynamic_cast<MMessageDialogWindow*>(window)) {
                log.push_back(window->GetCaption().ToUTF8() + ": "
                              + box->GetTextStatic()->GetContent().GetText().ToUTF8());
                window->EndModal(int32_t(yes ? MModalValue::Yes : MModalValue::No));
            } else {
                window->EndModal(int32_t(MModalValue::Cancel));
            }
        });
    }
    // Removes the handler so that windows in later tests get no scripted answers.
    ~ScriptedDirectoryDialogs() { MSetModalIdleHandler(nullptr); }

    // The text typed into the next text dialog; std::nullopt cancels that dialog.
    std::optional<std::u16string> typed;
    // The answer given to every question box until it is changed.
    bool yes = false;
    // One entry per dialog seen, in the order they appeared; tests clear it between steps.
    std::vector<std::string> log;
};

// Depth-first search by id that checks a control before its children and returns the first match,
// or null when no control in the subtree has that id.
MControl* FindById(MControl* control, const char* id)
{
    if (control->GetId() == MString(id))
        return control;
    for (MControl* child : control->GetChildren())
        if (MControl* found = FindById(child, id))
            return found;
    return nullptr;
}

// The members are destroyed in reverse order, so the dialog handler is removed first, then the
// window, and then the sandbox directory.
class MDirectoryTreeControlTest : public ControlWindowTest {
protected:
    // The tree fills the window's layout, and its buttons are created before the window is shown
    // so that they take part in that layout.
    MDirectoryTreeControl* MakeTree(const MString& rootPath, MPoint size = MPoint(300, 400))
    {
        window = MakeWindow("tree", size);
        auto* tree = new MDirectoryTreeControl(window.get(), MString("tree"), rootPath, false);
        window->SetLayout(tree);
        tree->CreateButtons();
        ShowWindow(window.get());
        return tree;
    }
    // Null when no control has the id or when the control found is not a button.
    MButton* Button(const char* id) { return dynamic_cast<MButton*>(FindById(window.get(), id)); }
    // Presses the button; the window layer blocks input for 100 ms after each modal run.
    void Press(const char* id)
    {
        // Fires the click event directly, which runs any modal dialog through the scripted handler
        // before returning. Waiting 200 ms, twice the input block, keeps the next press from being
        // swallowed.
        Button(id)->ClickedEvent.Fire(MOnClickParams(Button(id), 0, 0));
        RunFor(200);
    }
    // Returned as UTF-8 so that gtest prints mismatches readably.
    std::string Selected(MDirectoryTreeControl* tree) { return tree->GetSelectedPath().ToUTF8(); }

    SandboxDir dir;
    std::unique_ptr<MControl> window;
    ScriptedDirectoryDialogs dialogs;
};

TEST_F(MDirectoryTreeControlTest, SelectPathTakesTheDeepestExistingDirectory)
{
    fs::create_directories(dir.Path() / "a" / "b");
    fs::create_directories(dir.Path() / "Docs");
    // "Docs" and "docs" are both created so that selecting each one must land on the exact name
    // rather than on a folded match.
    fs::create_directories(dir.Path() / "docs");
    MDirectoryTreeControl* tree = MakeTree(dir[""]);
    EXPECT_EQ(tree->GetRootPath(), dir[""]);
    EXPECT_EQ(Selected(tree), dir[""].ToUTF8()) << "the root is the first selection";
    // Neither "missing" nor "deeper" exists, so the selection stops at a/b, the deepest part of
    // the path that does.
    tree->SelectPath(dir["a/b/missing/deeper"], false);
    EXPECT_EQ(Selected(tree), dir["a/b"].ToUTF8());
    EXPECT_EQ(tree->GetSelectedRelativePath().ToUTF8(), "a/b");
    EXPECT_TRUE(tree->GetSelectedItem()->GetParent()->IsOpen()) << "the way is opened";
    for (const char* name : {"Docs", "docs"}) {
        tree->SelectPath(dir[name], false);
        EXPECT_EQ(Selected(tree), dir[name].ToUTF8());
    }
    // A path outside the root falls back to the root item.
    tree->SelectPath(MString("/elsewhere"), false);
    EXPECT_EQ(tree->GetSelectedItem(), tree->GetRoot()) << "outside the root: the root";

    // The installer's form: an absolute path below the empty root.
    tree->SetRootPath(MString(), false);
    // With an empty root, the tree's single child is "/", and full absolute paths are resolved
    // below it.
    EXPECT_EQ(tree->GetRoot()->GetChild(0)->GetName().ToUTF8(), "/");
    tree->SelectPath(dir["a/b/missing"], false);
    EXPECT_EQ(Selected(tree), dir["a/b"].ToUTF8());
    EXPECT_EQ(tree->GetRootCaption().GetText().ToUTF8(), Translated("Root"));
}

TEST_F(MDirectoryTreeControlTest, CreateMakesOnePlainNameBelowTheSelection)
{
    fs::create_directories(dir.Path() / "base" / "existing");
    MDirectoryTreeControl* tree = MakeTree(dir["base"]);
    const auto before = Snapshot(dir.Path());
    struct Case {
        std::u16string name;
        bool refused;
    };
    // Each name is refused: a parent step, a separator, "." and "..", an embedded null, and a
    // backslash. Every one gives exactly two log entries, the prompt and then an error box.
    const Case refused[] = {{u"../evil", true}, {u"a/b", true}, {u".", true}, {u"..", true},
                            {std::u16string(u"x\0y", 3), true}, {u"a\\b", true}};
    for (const Case& c : refused) {
        SCOPED_TRACE(MString::FromUnits(c.name.data(), int32_t(c.name.size())).ToUTF8());
        dialogs.log.clear();
        dialogs.typed = c.name;
        Press("create");
        ASSERT_EQ(dialogs.log.size(), 2u);
        EXPECT_EQ(dialogs.log[0], "text: " + Translated("Enter new directory name"));
        // rfind with position 0 only matches at the start, so this checks that the entry begins
        // with the translated "Error: ".
        EXPECT_EQ(dialogs.log[1].rfind(Translated("Error") + ": ", 0), 0u) << dialogs.log[1];
        EXPECT_EQ(Snapshot(dir.Path()), before) << "nothing created";
        EXPECT_EQ(Selected(tree), dir["base"].ToUTF8());
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "evil"));

    // Spaces around the name are trimmed, so the directory made is "new".
    dialogs.typed = u"  new  ";
    Press("create");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "base" / "new"));
    EXPECT_EQ(Selected(tree), dir["base/new"].ToUTF8()) << "trimmed, made and selected";

    // A blank name and an existing name both produce only the prompt, with no error box. The
    // existing name ends up selected instead of being created again.
    for (const char16_t* name : {u"   ", u"existing"}) {
        tree->SelectPath(dir["base"], false);
        dialogs.log.clear();
        dialogs.typed = name;
        Press("create");
        EXPECT_EQ(dialogs.log.size(), 1u) << "no error";
    }
    EXPECT_EQ(Selected(tree), dir["base/existing"].ToUTF8()) << "an existing name is selected";
    tree->SelectPath(dir["base"], false);
    // With no typed text the dialog is cancelled, so "base" keeps exactly its two directories.
    dialogs.typed.reset();
    Press("create");
    EXPECT_EQ(NamesIn(dir.Path() / "base"), (std::vector<std::string> {"existing", "new"}));
}

TEST_F(MDirectoryTreeControlTest, RenameKeepsThePlaceAndRefusesWhatIsNotOnePlainFreeName)
{
    fs::create_directories(dir.Path() / "b" / "inner");
    fs::create_directories(dir.Path() / "c");
    MDirectoryTreeControl* tree = MakeTree(dir[""]);
    tree->SelectPath(dir["b"], false);
    dialogs.typed = u"z";
    Press("rename");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "z" / "inner"));
    EXPECT_EQ(dialogs.log.at(0), "text: " + Translated("Rename directory \"b\" to"));
    // Index 0 still holds the renamed item even though "z" sorts after "c". The row keeps its
    // place until the root is listed again.
    EXPECT_EQ(tree->GetRoot()->GetChild(0)->GetName().ToUTF8(), "z") << "kept in place";
    EXPECT_EQ(Selected(tree), dir["z"].ToUTF8());

    // "c" is already taken, "../x" leaves the directory and "" is empty. Each is refused with an
    // error box, and both directories stay as they were.
    for (const char16_t* name : {u"c", u"../x", u""}) {
        dialogs.log.clear();
        dialogs.typed = name;
        Press("rename");
        ASSERT_EQ(dialogs.log.size(), 2u);
        EXPECT_EQ(dialogs.log[1].rfind(Translated("Error") + ": ", 0), 0u);
    }
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string> {"c", "z"})) << "both intact";
    EXPECT_TRUE(fs::is_directory(dir.Path() / "z" / "inner"));

    // Closing and reopening the root drops and relists it, so the order becomes sorted again with
    // "c" first.
    tree->GetRoot()->SetOpen(false);
    tree->GetRoot()->SetOpen(true);
    EXPECT_EQ(tree->GetRoot()->GetChild(0)->GetName().ToUTF8(), "c") << "reopened: sorted";
}

TEST_F(MDirectoryTreeControlTest, DeleteRemovesTheBranchOnlyAfterYes)
{
    SandboxDir outside;
    MakeFile(outside.Path() / "kept.txt", "outside bytes");
    fs::create_directories(dir.Path() / "a");
    MakeFile(dir.Path() / "b" / "sub" / "file.txt", "inside");
    // The link inside the branch points at a second sandbox. The snapshot taken after it must be
    // unchanged once the branch is deleted.
    fs::create_directory_symlink(outside.Path(), dir.Path() / "b" / "sub" / "link");
    const auto outsideBefore = Snapshot(outside.Path());
    MDirectoryTreeControl* tree = MakeTree(dir[""]);
    // Selecting b/sub first opens the way down through b, so the branch that is deleted has been
    // listed.
    tree->SelectPath(dir["b/sub"], false);
    tree->SelectPath(dir["b"], false);

    // Answering No leaves everything on disk, and the log holds only the question.
    dialogs.yes = false;
    Press("delete");
    ASSERT_EQ(dialogs.log.size(), 1u);
    EXPECT_EQ(dialogs.log[0], Translated("Question") + ": "
                                  + Translated("Are you sure you want to delete directory \"b\" and all subdirectories?"));
    EXPECT_TRUE(fs::exists(dir.Path() / "b" / "sub" / "file.txt"));

    dialogs.yes = true;
    Press("delete");
    EXPECT_FALSE(fs::exists(dir.Path() / "b"));
    EXPECT_EQ(Snapshot(outside.Path()), outsideBefore) << "the link's target is untouched";
    // After the delete the selection goes to "a", the row shown above "b", and the root is left
    // with one child.
    EXPECT_EQ(Selected(tree), dir["a"].ToUTF8()) << "the item shown above";
    EXPECT_EQ(tree->GetRoot()->GetChildCount(), 1);

    // Neither the root item nor the file system's root is ever deleted.
    dialogs.log.clear();
    // Selecting the root and pressing Delete brings up no dialog at all.
    tree->SetSelected(tree->GetRoot(), false);
    Press("delete");
    EXPECT_TRUE(dialogs.log.empty());
    // Under the empty root the only child is "/". Deleting it shows an error box instead of the
    // question, and nothing is removed.
    tree->SetRootPath(MString(), false);
    tree->SetSelected(tree->GetRoot()->GetChild(0), false);
    Press("delete");
    ASSERT_EQ(dialogs.log.size(), 1u);
    EXPECT_EQ(dialogs.log[0].rfind(Translated("Error") + ": ", 0), 0u);
    EXPECT_TRUE(fs::exists(dir.Path() / "a"));
}

TEST_F(MDirectoryTreeControlTest, DeleteSelectsTheRowShownAboveNotOneInsideAClosedBranch)
{
    // "a" has a nested branch but stays closed and unlisted, as the asserts below check.
    fs::create_directories(dir.Path() / "a" / "hidden" / "deeper");
    fs::create_directories(dir.Path() / "b");
    MDirectoryTreeControl* tree = MakeTree(dir[""]);
    tree->SelectPath(dir["b"], false);
    MDirectoryTreeDynamic* closed = tree->FindItem(MString("a"));
    ASSERT_FALSE(closed->IsOpen());
    ASSERT_FALSE(closed->IsScanned());

    dialogs.yes = true;
    Press("delete");
    // The row above "b" is "a" itself, because its closed branch shows no rows. Choosing it does
    // not list "a".
    EXPECT_EQ(Selected(tree), dir["a"].ToUTF8()) << "the closed directory itself, as shown";
    EXPECT_FALSE(closed->IsScanned()) << "the closed directory was not listed";
}

TEST_F(MDirectoryTreeControlTest, PlacesMenuReRootsTheTree)
{
    MDirectoryTreeControl* tree = MakeTree(MString());
    // Only a tree with the empty root gets the places button.
    ASSERT_NE(Button("root"), nullptr) << "the places button comes with the empty root";
    Press("root");
    // The menu is fetched only when place paths exist, so an empty list fails the next assert
    // instead of using a menu that was never filled.
    MMenu* menu = tree->GetPlacePaths().GetCount() ? tree->GetPlacesMenu() : nullptr;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(tree->GetPlacePaths().GetCount(), 9);
    EXPECT_EQ(tree->GetPlacePaths().GetItem(0).ToUTF8(), "/");
    // One drive, so the places take the ids 1 to 8; then a separator and the drive with id 0.
    const std::vector<int32_t> ids = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    ASSERT_EQ(menu->GetItemCount(), int32_t(ids.size()));
    for (int32_t i = 0; i < menu->GetItemCount(); ++i)
        EXPECT_EQ(menu->GetItem(i)->GetId(), ids[i]) << i;
    // Index 8 is the separator between the places and the drive, and it is disabled.
    EXPECT_FALSE(menu->GetItem(8)->IsEnabled()) << "the separator";
    const MString documents = MFile::GetSystemPath(3);
    EXPECT_EQ(tree->GetPlacePaths().GetItem(2), documents);
    EXPECT_EQ(tree->GetPlacePaths().GetItem(3), MFile::GetSystemPath(2)) << "home is the home folder itself";
    // The documents folder is made first so that re-rooting there has a directory to show.
    MFile::CreatePath(documents);
    // Row 1 carries id 2. Activating it re-roots the tree to place path 2, which was checked above
    // to be the documents folder.
    menu->SelectItem(1, false);
    menu->ActivateCurrent();
    // Delivers the queued work from the activation before the root is checked.
    Deliver();
    EXPECT_EQ(tree->GetRootPath(), documents);
    EXPECT_EQ(tree->GetRootCaption().GetText(), documents);
    EXPECT_EQ(tree->GetRootCaption().GetFont(), 2);

    // A second tree with a non-empty root gets the create button but no places button.
    auto rooted = MakeWindow("rooted", MPoint(200, 200));
    auto* withRoot = new MDirectoryTreeControl(rooted.get(), MString("tree"), dir[""], false);
    withRoot->CreateButtons();
    EXPECT_EQ(FindById(rooted.get(), "root"), nullptr);
    EXPECT_NE(FindById(rooted.get(), "create"), nullptr);
}

TEST_F(MDirectoryTreeControlTest, ClosingOrRefreshingTheBranchOfTheTopRowMovesTheTopRowOut)
{
    fs::create_directories(dir.Path() / "a" / "a1" / "deep");
    fs::create_directories(dir.Path() / "b");
    // A window 110 high with 20-pixel rows shows only a few rows, so a/a1 can become the top row
    // by scrolling.
    MDirectoryTreeControl* tree = MakeTree(dir[""], MPoint(300, 110));
    tree->SetItemHeight(20);
    tree->SelectPath(dir["a/a1/deep"], false);
    MDirectoryTreeDynamic* a = tree->FindItem(MString("a"));
    tree->SetFirstVisible(tree->FindItem(MString("a/a1")));
    // Closing "a" removes a1, the current top row. The top row moves back to the root because all
    // remaining rows fit, and the selection moves up to "a".
    tree->ToggleOpen(a); // drops a's listing, a1 with it
    EXPECT_EQ(tree->GetFirstVisibleItem(), tree->GetRoot()) << "all rows fit again";
    EXPECT_EQ(tree->GetSelectedItem(), a);
    // Painting after the change runs over the rows that are left.
    PaintRecorded(tree);

    // The same setup is built again with the top row at a/a1, this time for the listing refresh
    // that Create causes.
    tree->SelectPath(dir["a/a1/deep"], false);
    tree->SelectPath(dir["a"], false);
    tree->SetFirstVisible(tree->FindItem(MString("a/a1")));
    dialogs.typed = u"new";
    Press("create"); // refreshes a's listing
    EXPECT_EQ(Selected(tree), dir["a/new"].ToUTF8());
    PaintRecorded(tree);
}

TEST_F(MDirectoryTreeControlTest, ARootThatIsGoneShowsOnlyItself)
{
    // The root path does not exist, so the tree has one row, the root, which is both selected and
    // the last row shown.
    MDirectoryTreeControl* tree = MakeTree(dir["gone"]);
    EXPECT_EQ(tree->GetTotalRows(), 1);
    EXPECT_EQ(tree->GetSelectedItem(), tree->GetRoot());
    EXPECT_EQ(tree->GetLastShownItem(), tree->GetRoot());
    // Painting that single row still records output.
    EXPECT_FALSE(PaintRecorded(tree).empty());
}

TEST_F(MDirectoryTreeControlTest, SavedStateRestoresOpenDirectoriesSelectionAndTop)
{
    fs::create_directories(dir.Path() / "a" / "a1" / "deep");
    fs::create_directories(dir.Path() / "b" / "b1");
    fs::create_directories(dir.Path() / "c" / "c1");
    // A few rows high, so the top row is a scrolled one.
    MDirectoryTreeControl* tree = MakeTree(dir[""], MPoint(300, 110));
    tree->SetItemHeight(20);
    // Each selection opens its way, so a, a/a1 and b end up open, and b/b1 is the selection that
    // is saved.
    tree->SelectPath(dir["a/a1/deep"], false);
    tree->SelectPath(dir["b/b1"], false);
    // The top row is scrolled to a/a1, and the assert confirms it before saving.
    tree->SetFirstVisible(tree->FindItem(MString("a/a1")));
    ASSERT_EQ(tree->GetItemRelativePath(tree->GetFirstVisibleItem()).ToUTF8(), "a/a1");
    MXMLItem state(nullptr, MString("state"));
    tree->SaveState(state);

    auto other = MakeWindow("other", MPoint(300, 110));
    auto* copy = new MDirectoryTreeControl(other.get(), MString("tree"), dir[""], false);
    copy->SetItemHeight(20);
    copy->CreateButtons();
    other->SetLayout(copy);
    ShowWindow(other.get());
    // Selecting c/c1 opens "c" before the load, so the test can check that loading closes what the
    // saved state does not list as open.
    copy->SelectPath(dir["c/c1"], false);
    copy->LoadState(state);
    EXPECT_EQ(copy->GetSelectedPath(), dir["b/b1"]);
    EXPECT_TRUE(copy->FindItem(MString("a"))->IsOpen());
    EXPECT_TRUE(copy->FindItem(MString("a/a1"))->IsOpen());
    EXPECT_FALSE(copy->FindItem(MString("c"))->IsOpen()) << "loading closes what the state does not open";
    EXPECT_EQ(copy->GetItemRelativePath(copy->GetFirstVisibleItem()).ToUTF8(), "a/a1");
}

} // namespace
