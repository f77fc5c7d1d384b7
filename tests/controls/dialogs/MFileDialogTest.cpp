/*
 * Checks the file dialog in open and save modes over a sandbox that holds a.xml, notes.txt,
 * docs/readme.txt and docs/b.xml, with a one-type filter set and a two-type filter set. Each modal
 * run is scripted: on every idle turn the hook given to ScriptedFileDialogs pops one step from the
 * deque and runs it on the dialog, and once the steps run out the dialog is cancelled. Message
 * boxes the dialog raises appear as lines in dialogs.log, and questions are answered according to
 * dialogs.yes. Dialogs that share a name share state, and only an accepted run stores it.
 */
#include "controls/dialogs/MFileDialog.h"

#include "controls/basic/MButton.h"
#include "controls/edit/MEdit.h"
#include "controls/files/MDirectoryTreeControl.h"
#include "controls/files/MFileListBox.h"
#include "controls/files/MFileSelector.h"
#include "controls/lists/MMenu.h"
#include "foundation/system/MFile.h"
#include "platform/window/WindowSystem.h"
#include "tests/controls/files/ScriptedFileDialogs.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace test;

namespace {

class MFileDialogTest : public ControlWindowTest {
protected:
    MFileDialogTest()
    {
        for (const char* name : {"a.xml", "notes.txt", "docs/readme.txt", "docs/b.xml"})
            MakeFile(dir.Path() / name, name);
        xml.Add(MString("Documents"), MString("xml"));
        two.Add(MString("Documents"), MString("xml"));
        // The second type has two extensions; this is the case in which the dialog adds no
        // extension to a typed name.
        two.Add(MString("Texts"), MString("txt;md"));
        // The file dialog's own idle turns run the steps in order; without one left it is cancelled.
        dialogs.other = [this](MControl* window) {
            auto* dialog = dynamic_cast<MFileDialog*>(window);
            // A window that is not a file dialog, or a script with no steps left, is cancelled, so
            // every run ends even when a test gives too few steps.
            if (!dialog || steps.empty()) {
                window->EndModal(int32_t(MModalValue::Cancel));
                return;
            }
            // The step is popped before it runs, so a step that ends the loop leaves an empty
            // deque for the tests' steps.empty() checks.
            auto step = std::move(steps.front());
            steps.pop_front();
            step(*dialog);
            // Wakes the loop for the next turn (the idle handler runs once per wait).
            platform::window::PostMessage(nullptr, platform::window::WM_NULL, 0, 0);
        };
    }
    std::unique_ptr<MFileDialog> Make(const char* name, bool save, const MFileFilter* filters)
    {
        // Each dialog is rooted at the sandbox and built with the default option flags.
        return std::make_unique<MFileDialog>(MString(name), save, MString("Pick"), filters, dir[""],
                                             MFileDialog::MakeOptionFlags());
    }
    // The file's row made current and clicked, as the list reports a click.
    static void ClickFile(MFileDialog& dialog, const char* name)
    {
        dialog.GetFileSelector()->SelectFileName(MString(name));
        dialog.GetFileSelector()->FileClicked.Fire(MOnNotifyParams(dialog.GetFileSelector()));
    }
    // Sets the name field directly; no key events are sent.
    static void Type(MFileDialog& dialog, const char* name) { dialog.GetFileNameEdit()->SetText(MString(name)); }
    static std::string Result(MFileDialog& dialog) { return dialog.GetSelectedFilePath().ToUTF8(); }

    SandboxDir dir;
    MFileFilter xml, two;
    ScriptedFileDialogs dialogs;
    std::deque<std::function<void(MFileDialog&)>> steps;
};

TEST_F(MFileDialogTest, TheControlsFollowTheModeAndTheFileTypes)
{
    // Open mode with no file types has no name field and no filter button.
    auto open = Make("open", false, nullptr);
    EXPECT_EQ(open->GetId().ToUTF8(), "File_open");
    EXPECT_FALSE(open->IsSaveMode());
    EXPECT_TRUE(open->GetFlag(MFileDialog::FlagConfirmOverwrite));
    EXPECT_TRUE(open->GetFlag(MControl::FlagSaveOnlyOnOk));
    EXPECT_FALSE(open->GetCaptionButtons() & MControl::ButtonHelp);
    EXPECT_EQ(open->GetFileNameEdit(), nullptr);
    EXPECT_EQ(open->GetFilterButton(), nullptr) << "no file types, no button";
    EXPECT_EQ(open->GetPathEdit()->GetId().ToUTF8(), "path");
    EXPECT_EQ(open->GetCustomContainer()->GetId().ToUTF8(), "custom");
    EXPECT_EQ(open->GetClientControl(), open->GetFileSelector());
    EXPECT_EQ(MFileDialog::MakeOptionFlags(), 0x76);

    auto one = Make("one", true, &xml);
    ASSERT_NE(one->GetFilterButton(), nullptr);
    EXPECT_TRUE(one->GetFilterButton()->IsVisible());
    // With a single type the button is shown, but it has nothing to switch to.
    EXPECT_FALSE(one->GetFilterButton()->IsEnabled()) << "a single file type";
    EXPECT_EQ(one->GetFilterButton()->GetContentRef().GetText().ToUTF8(), "Documents (xml)");
    EXPECT_EQ(one->GetFileNameEdit()->GetId().ToUTF8(), "filename");
    EXPECT_TRUE(one->GetFileNameEdit()->IsFocused() || one->GetFocusedControl() == nullptr);

    auto both = Make("both", true, &two);
    EXPECT_TRUE(both->GetFilterButton()->IsEnabled());
    // The extensions appear reordered in the caption: "txt;md" is shown as "md;txt".
    EXPECT_EQ(both->GetFilterCaption(1).ToUTF8(), "Texts (md;txt)");
    MFileFilter any;
    any.Add(MString("All files"), MString());
    // A type with no extension shows its name alone in the caption.
    EXPECT_EQ(MFileDialog(MString("any"), false, MString(), &any, dir[""], 0x76).GetFilterCaption(0).ToUTF8(),
              "All files");
}

TEST_F(MFileDialogTest, OpenModeWantsAnExistingFile)
{
    auto dialog = Make("openok", false, nullptr);
    // The steps first move to "docs", then OK is refused twice (a listed file that is gone, and an
    // empty list), then OK is accepted with readme.txt.
    steps = {
        [](MFileDialog& d) { d.SetPath(MString("docs"), false); },
        // The list's current file vanished from disk.
        [&](MFileDialog& d) {
            // In "docs", b.xml is the list's current file before it is removed from disk.
            ASSERT_EQ(d.GetFileName().ToUTF8(), "b.xml");
            fs::remove(dir.Path() / "docs" / "b.xml");
            d.OnOk();
        },
        // No file at all: the directory itself.
        [](MFileDialog& d) {
            d.GetFileSelector()->GetList()->RemoveAllItems();
            d.OnOk();
        },
        [](MFileDialog& d) {
            d.GetFileSelector()->Refresh(MString("readme.txt"));
            d.OnOk();
        },
    };
    EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(MModalValue::Ok));
    // One refusal is logged for each of the two OK presses that had no existing file.
    ASSERT_EQ(dialogs.log.size(), 2u);
    for (const std::string& line : dialogs.log)
        EXPECT_TRUE(line.ends_with(": You have to select a file.")) << line;
    EXPECT_EQ(Result(*dialog), (dir.Path() / "docs" / "readme.txt").string());
}

TEST_F(MFileDialogTest, SaveModeAsksBeforeOverwritingWithNoAsDefault)
{
    auto dialog = Make("overwrite", true, nullptr);
    // With dialogs.yes still false, the overwrite question is answered No and the dialog stays
    // open, so the second step runs.
    steps = {
        [](MFileDialog& d) {
            // Clicking a row copies its name into the name field.
            ClickFile(d, "notes.txt");
            EXPECT_EQ(d.GetFileNameEdit()->GetText().ToUTF8(), "notes.txt");
            d.OnOk();
        },
        [&](MFileDialog& d) {
            ASSERT_EQ(dialogs.log.size(), 1u) << "asked and answered No: still open";
            EXPECT_NE(dialogs.log[0].find(dir["notes.txt"].ToUTF8()), std::string::npos) << dialogs.log[0];
            Type(d, "fresh.txt");
            d.OnOk();
        },
    };
    EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(MModalValue::Ok));
    EXPECT_EQ(dialogs.log.size(), 1u) << "a new name closes at once";
    EXPECT_EQ(Result(*dialog), dir["fresh.txt"].ToUTF8());

    // A directory's name is no file; a double click on a file asks the question, Yes closes.
    auto again = Make("overwrite2", true, nullptr);
    dialogs.log.clear();
    steps = {
        [](MFileDialog& d) {
            Type(d, "docs");
            d.OnOk();
        },
        [&](MFileDialog& d) {
            ASSERT_EQ(dialogs.log.size(), 1u);
            EXPECT_TRUE(dialogs.log[0].ends_with(": You have to select a file.")) << dialogs.log[0];
            dialogs.yes = true;
            d.GetFileSelector()->SelectFileName(MString("a.xml"));
            d.GetFileSelector()->FileActivated.Fire(MOnNotifyParams(d.GetFileSelector()));
        },
    };
    EXPECT_EQ(again->ShowModal(nullptr), int32_t(MModalValue::Ok));
    ASSERT_EQ(dialogs.log.size(), 2u);
    EXPECT_NE(dialogs.log[1].find(dir["a.xml"].ToUTF8()), std::string::npos) << dialogs.log[1];
    EXPECT_EQ(again->GetFileNameEdit()->GetText().ToUTF8(), "a.xml");
    EXPECT_EQ(Result(*again), dir["a.xml"].ToUTF8());
}

TEST_F(MFileDialogTest, OneExtensionIsStrippedFromTheFieldAndAddedToTheResult)
{
    auto dialog = Make("strip", true, &xml);
    // The single xml filter leaves only a.xml in the list of the root.
    EXPECT_EQ(dialog->GetFileSelector()->GetList()->GetItemCount(), 1) << "only a.xml";
    ClickFile(*dialog, "a.xml");
    // With one extension the field shows "a", while GetFileName adds ".xml" back.
    EXPECT_EQ(dialog->GetFileNameEdit()->GetText().ToUTF8(), "a");
    EXPECT_EQ(dialog->GetFileName().ToUTF8(), "a.xml");
    Type(*dialog, "b.xml");
    EXPECT_EQ(dialog->GetFileName().ToUTF8(), "b.xml.xml") << "appended without looking";
    dialog->SetFileName(MString("C.XML"), true);
    EXPECT_EQ(dialog->GetFileNameEdit()->GetText().ToUTF8(), "C") << "the extension matched without case";
    // The file selector's own state saving is switched off.
    EXPECT_FALSE(dialog->GetFileSelector()->GetFlag(MControl::FlagEnableSaveState)) << "fixed";
}

TEST_F(MFileDialogTest, TheFilterMenuSwitchesTheFileTypes)
{
    auto dialog = Make("filters", true, &two);
    MFileListBox* list = dialog->GetFileSelector()->GetList();
    // Each step runs on its own idle turn, because the menu opened by OnFilterButton runs in the
    // following turn. Deliver hands on the messages that choosing from or cancelling the menu
    // posts.
    steps = {
        [](MFileDialog& d) { d.OnFilterButton(); },
        [&](MFileDialog& d) {
            MMenu* menu = d.GetFilterMenu();
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->GetItemCount(), 2);
            EXPECT_EQ(menu->GetItem(1)->GetContent(0).GetText().ToUTF8(), "Texts (md;txt)");
            menu->SelectItem(1, false);
            menu->ActivateCurrent();
            Deliver();
        },
        [&](MFileDialog& d) {
            EXPECT_EQ(d.GetCurrentFilter(), 1);
            EXPECT_EQ(d.GetFilterButton()->GetContentRef().GetText().ToUTF8(), "Texts (md;txt)");
            // The Texts type shows only notes.txt in the root.
            ASSERT_EQ(list->GetItemCount(), 1);
            EXPECT_EQ(list->GetItem(0)->fileName.ToUTF8(), "notes.txt");
            Type(d, "new");
            EXPECT_EQ(d.GetFileName().ToUTF8(), "new") << "two extensions: none added";
            d.OnFilterButton();
        },
        [&](MFileDialog& d) {
            d.GetFilterMenu()->Cancel();
            Deliver();
        },
        [&](MFileDialog& d) {
            EXPECT_EQ(d.GetCurrentFilter(), 1) << "nothing chosen";
            d.EndModal(int32_t(MModalValue::Cancel));
        },
    };
    EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(MModalValue::Cancel));
    // An empty deque shows the script ran to its end and not out through the cancel branch.
    EXPECT_TRUE(steps.empty());
}

TEST_F(MFileDialogTest, OnlyAnAcceptedDialogStoresWhereTheNextOneOpens)
{
    {
        // The first run moves to "docs" and is cancelled, which must store nothing under
        // "remember".
        auto dialog = Make("remember", true, &two);
        steps = {[](MFileDialog& d) {
            d.SetPath(MString("docs"), false);
            d.EndModal(int32_t(MModalValue::Cancel));
        }};
        EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(MModalValue::Cancel));
    }
    {
        auto dialog = Make("remember", true, &two);
        // Yes answers the overwrite question that readme.txt raises, so the second run ends with
        // OK.
        dialogs.yes = true;
        steps = {[](MFileDialog& d) {
            EXPECT_EQ(d.GetRelativePath().ToUTF8(), "") << "a cancelled dialog stored nothing";
            d.SetPath(MString("docs"), false);
            d.OnFilterButton();
        },
        [this](MFileDialog& d) {
            d.GetFilterMenu()->SelectItem(1, false);
            d.GetFilterMenu()->ActivateCurrent();
            Deliver();
        },
        [](MFileDialog& d) {
            ClickFile(d, "readme.txt");
            d.OnOk();
        }};
        EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(MModalValue::Ok));
        EXPECT_EQ(dialogs.log.size(), 1u) << "the overwrite question";
    }
    // The third dialog must open with the folder, filter, name field and list selection of the
    // accepted run.
    auto next = Make("remember", true, &two);
    steps = {[](MFileDialog& d) {
        EXPECT_EQ(d.GetRelativePath().ToUTF8(), "docs");
        EXPECT_EQ(d.GetPathEdit()->GetText().ToUTF8(), "docs");
        EXPECT_EQ(d.GetCurrentFilter(), 1);
        EXPECT_EQ(d.GetFileNameEdit()->GetText().ToUTF8(), "readme.txt");
        EXPECT_EQ(d.GetFileSelector()->GetSelectedFileName().ToUTF8(), "readme.txt");
        d.EndModal(int32_t(MModalValue::Cancel));
    }};
    next->ShowModal(nullptr);
    EXPECT_TRUE(steps.empty());
}

TEST_F(MFileDialogTest, ASavedFilterIndexCountsOnlyForSeveralTypesInRange)
{
    struct Case {
        const char* name;
        const MFileFilter* filters;
        int32_t saved;
        int32_t expected;
    };
    // A saved filter index is used only when there are several types and it lies within 0 to
    // count-1; otherwise the index is 0. Example: 5 with two types gives 0.
    const Case cases[] = {
        {"two types", &two, 1, 1},
        {"out of range", &two, 5, 0},
        {"negative", &two, -1, 0},
        {"one type", &xml, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = Make("index", true, c.filters);
        MXMLItem state(nullptr, MString("state"));
        state.SetAttribute(MString("filterindex"), c.saved);
        state.SetAttribute(MString("Path"), MString("docs"));
        dialog->LoadState(state);
        EXPECT_EQ(dialog->GetCurrentFilter(), c.expected);
        EXPECT_EQ(dialog->GetRelativePath().ToUTF8(), "docs") << "the rest is restored";
        MXMLItem saved(nullptr, MString("state"));
        dialog->SaveState(saved);
        // SaveState writes the filter index only for the two-type set.
        EXPECT_EQ(saved.HasAttribute(MString("filterindex")), c.filters == &two);
    }
}

TEST_F(MFileDialogTest, ARememberedFolderThatIsGoneOpensAtItsDeepestExistingParent)
{
    fs::create_directories(dir.Path() / "docs" / "sub");
    {
        auto dialog = Make("gone", false, nullptr);
        steps = {[](MFileDialog& d) {
            d.SetPath(MString("docs/sub"), false);
            d.EndModal(int32_t(MModalValue::Ok));
        }};
        EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(MModalValue::Ok));
    }
    fs::remove_all(dir.Path() / "docs" / "sub");
    struct Case {
        const char* name;
        bool remembered; // the state the accepted dialog left, else the root and path given
        MString rootPath, path;
        MString root, relative;
    };
    // Each case must open at the deepest folder that still exists. A remembered "docs/sub" gives
    // "docs". A missing root "docs/gone" with the path "deeper" keeps the dialog's own root, with
    // "docs" below it. With the whole file system as root, the absolute "docs/gone" gives the
    // absolute "docs".
    const Case cases[] = {
        {"the folder", true, {}, {}, dir[""], MString("docs")},
        // A root the places menu chose, gone too: the dialog keeps its own.
        {"the root", false, dir["docs/gone"], MString("deeper"), dir[""], MString("docs")},
        {"below the whole file system", false, MString(), dir["docs/gone"], MString(), dir["docs"]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.log.clear();
        auto dialog = c.remembered ? Make("gone", false, nullptr)
                                   : std::make_unique<MFileDialog>(MString("given"), false, MString("Pick"), nullptr,
                                                                   c.root, MFileDialog::MakeOptionFlags());
        if (!c.remembered) {
            MXMLItem state(nullptr, MString("state"));
            state.SetAttribute(MString("RootPath"), c.rootPath);
            state.SetAttribute(MString("Path"), c.path);
            dialog->LoadState(state);
        }
        steps = {[&](MFileDialog& d) {
            EXPECT_EQ(d.GetRootPath().ToUTF8(), c.root.ToUTF8());
            EXPECT_EQ(d.GetRelativePath().ToUTF8(), c.relative.ToUTF8());
            EXPECT_EQ(d.GetPathEdit()->GetText().ToUTF8(), c.relative.ToUTF8());
            EXPECT_TRUE(d.GetFileSelector()->GetList()->IsEnabled());
            d.EndModal(int32_t(MModalValue::Cancel));
        }};
        dialog->ShowModal(nullptr);
        EXPECT_TRUE(steps.empty());
        // Falling back to a parent happens without any message box.
        EXPECT_EQ(dialogs.log, std::vector<std::string> {}) << "no error box";
    }
}

TEST_F(MFileDialogTest, AnInaccessibleTypedPathIsReportedAndChangesNothing)
{
    auto dialog = Make("typed", false, nullptr);
    // Enter in the path field is fired directly with a path that does not exist below "docs". The
    // script then runs out, and the run is cancelled.
    steps = {[](MFileDialog& d) {
        d.SetPath(MString("docs"), false);
        d.GetPathEdit()->SetText(MString("missing/deeper"));
        d.GetPathEdit()->EnterEvent.Fire(MOnNotifyParams(d.GetPathEdit()));
    }};
    dialog->ShowModal(nullptr);
    ASSERT_EQ(dialogs.log.size(), 1u);
    EXPECT_NE(dialogs.log[0].find("missing/deeper"), std::string::npos) << dialogs.log[0];
    EXPECT_NE(dialogs.log[0].find("not accessible"), std::string::npos) << dialogs.log[0];
    // The rejected path leaves the dialog in "docs".
    EXPECT_EQ(dialog->GetRelativePath().ToUTF8(), "docs");
}

} // namespace

namespace {

TEST_F(MFileDialogTest, ReturnInTheFileNameFieldAccepts)
{
    auto dialog = Make("enter", true, &xml);
    // The default OK button answers Return; its click is posted, as the program's timer would deliver it.
    steps = {[](MFileDialog& d) {
                 Type(d, "take");
                 AnswerKey("File_enter", 13);
             },
             [this](MFileDialog&) { Deliver(); }};
    EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(MModalValue::Ok));
    // The single xml type adds its extension to the typed "take".
    EXPECT_EQ(Result(*dialog), dir["take.xml"].ToUTF8());
}

} // namespace
