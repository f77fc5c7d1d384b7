/*
 * Drives MFileSelector, a tree of directories beside a list of files, over a sandbox holding five
 * files. The fixture creates the files, and each test builds a selector rooted at the sandbox in a
 * newly shown window through MakeSelector, then reads the list's rows with Files. Tree selections
 * reach the list only once Deliver runs the queued notifications. SelectPath, SetFilter,
 * AcceptFiles, LoadState and Refresh are checked straight after the call. The tests cover the
 * layout options, listing driven by the tree, filter changes, dropped paths, saved state and a
 * directory removed from disk.
 */
#include "controls/files/MFileSelector.h"

#include "controls/files/MDirectoryTreeControl.h"
#include "controls/files/MFileListBox.h"
#include "controls/scrolling/MSplitter.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace test;

namespace {

// Counts the deliveries of one event.
class EventCount : public MEventTarget {
public:
    // Registers On with the event when constructed, so deliveries that come before the counter
    // exists are not counted.
    explicit EventCount(MControl::NotifyEventType& event) { event.AddHandler(this, &EventCount::On); }
    bool On(MOnNotifyParams*)
    {
        ++count;
        return true;
    }
    int32_t count = 0;
};

class MFileSelectorTest : public ControlWindowTest {
protected:
    MFileSelectorTest()
    {
        // The tests rely on this layout: three files in a, only the subdirectory deep in b, and
        // top.txt at the root.
        for (const char* name : {"top.txt", "a/one.txt", "a/two.txt", "a/song.wav", "b/deep/x.txt"})
            MakeFile(dir.Path() / name, name);
    }
    // Each call assigns a new window to the fixture, so a test stops using a selector once it
    // makes another.
    MFileSelector* MakeSelector(uint16_t options = MFileSelector::DialogOptions,
                                const MFileFilter* filter = nullptr)
    {
        window = MakeWindow("selector", MPoint(500, 400));
        auto* selector = new MFileSelector(window.get(), MString("fileselector"), dir[""], filter, options);
        window->SetLayout(selector);
        ShowWindow(window.get());
        return selector;
    }
    // Returns the names of the list's rows in row order, and is empty when the list has no rows.
    static std::vector<std::string> Files(MFileSelector* selector)
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < selector->GetList()->GetItemCount(); ++i)
            rows.push_back(selector->GetList()->GetItem(i)->fileName.ToUTF8());
        return rows;
    }

    SandboxDir dir;
    std::unique_ptr<MControl> window;
};

TEST_F(MFileSelectorTest, TreeAndListSideBySideInTheSplitter)
{
    MFileSelector* selector = MakeSelector();
    MSplitter* splitter = selector->GetSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetCellControl(MPoint(0, 0)), selector->GetTree());
    EXPECT_EQ(splitter->GetCellControl(MPoint(1, 0)), selector->GetList());
    EXPECT_EQ(selector->GetTree()->GetId().ToUTF8(), "DirectoryTree");
    EXPECT_EQ(selector->GetList()->GetId().ToUTF8(), "FileList");
    EXPECT_TRUE(selector->GetFlag(MControl::FlagAcceptsFiles));
    EXPECT_TRUE(window->GetFlag(MControl::FlagAcceptsFiles));
    EXPECT_TRUE(Files(selector).empty()) << "nothing listed before the first refresh";

    // NoTree drops the splitter and hides the tree, but the tree still exists and keeps the
    // selected directory.
    MFileSelector* bare = MakeSelector(MFileSelector::NoTree | MFileSelector::ListIcons);
    EXPECT_EQ(bare->GetSplitter(), nullptr);
    EXPECT_FALSE(bare->GetTree()->IsVisible());
    EXPECT_EQ(bare->GetClientControl(), bare->GetList());
    // A path relative to the root with an empty file name selects the directory without choosing a
    // file.
    bare->SelectPath(MString("a"), MString());
    EXPECT_EQ(bare->GetSelectedDirectory(), dir["a"]) << "the hidden tree still holds the selection";
    EXPECT_TRUE(bare->GetList()->HasIcons());

    // A filter with only one type turns list icons off even under DialogOptions.
    MFileFilter wav;
    wav.Add(MString("Audio"), MString("wav"));
    EXPECT_FALSE(MakeSelector(MFileSelector::DialogOptions, &wav)->GetList()->HasIcons())
        << "no list icons for a single file type";
}

TEST_F(MFileSelectorTest, ATreeSelectionListsItsFilesWithNothingCurrent)
{
    MFileSelector* selector = MakeSelector();
    EventCount changed(selector->DirectoryChanged);
    NotifyCounter notified(selector);
    // Starting in b/deep makes the later tree selection of a a real change.
    selector->SelectPath(MString("b/deep"), MString("x.txt"));
    selector->GetTree()->SelectPath(dir["a"], true);
    // Tree selections reach the list only when the queued notifications are delivered.
    Deliver();
    // Rows come sorted by name, with song.wav between one.txt and two.txt.
    EXPECT_EQ(Files(selector), (std::vector<std::string> {"one.txt", "song.wav", "two.txt"}));
    // No file chosen by name: the list's current row is its first.
    EXPECT_EQ(selector->GetList()->GetSelectedIndex(), 0);
    // Making two.txt current, then leaving a and returning to it, shows that the current row is
    // not remembered per directory.
    selector->SelectFileName(MString("two.txt"));
    selector->GetTree()->SelectPath(dir["b/deep"], true);
    selector->GetTree()->SelectPath(dir["a"], true);
    Deliver();
    EXPECT_EQ(selector->GetList()->GetSelectedIndex(), 0) << "not the index of the file current before";
    EXPECT_EQ(changed.count, 3) << "one per tree selection change";
    EXPECT_GE(notified.count, 1);

    // SelectPath sets the directory and the file at once, with no Deliver needed.
    selector->SelectPath(MString("a"), MString("two.txt"));
    EXPECT_EQ(selector->GetSelectedFileName().ToUTF8(), "two.txt");
    EXPECT_EQ(selector->GetSelectedRelativePath().ToUTF8(), "a");
    selector->SetRootPath(dir["b"]);
    EXPECT_EQ(selector->GetRootPath(), dir["b"]);
    EXPECT_TRUE(Files(selector).empty()) << "the new root holds only a directory";
}

TEST_F(MFileSelectorTest, AFilterChangeKeepsAStillListedFile)
{
    MFileSelector* selector = MakeSelector();
    selector->SelectPath(MString("a"), MString("one.txt"));
    MFileFilter texts, wav;
    // Extensions are separated by semicolons. Nothing here matches md, so only the two txt files
    // in a remain and one.txt stays current.
    texts.Add(MString("Texts"), MString("txt;md"));
    wav.Add(MString("Audio"), MString("wav"));
    selector->SetFilter(&texts);
    EXPECT_EQ(Files(selector), (std::vector<std::string> {"one.txt", "two.txt"}));
    EXPECT_EQ(selector->GetSelectedFileName().ToUTF8(), "one.txt");
    // The audio filter drops one.txt, so the current row falls back to the first row left.
    selector->SetFilter(&wav);
    EXPECT_EQ(Files(selector), (std::vector<std::string> {"song.wav"}));
    EXPECT_EQ(selector->GetSelectedFileName().ToUTF8(), "song.wav") << "the clamped first row";
}

TEST_F(MFileSelectorTest, DroppedPathsSelectFilesAndDirectoriesWhileEnabled)
{
    MFileSelector* selector = MakeSelector();
    // A dropped file selects its directory and makes the file current.
    EXPECT_TRUE(selector->AcceptFiles({dir["a/two.txt"]}));
    EXPECT_EQ(selector->GetSelectedDirectory(), dir["a"]);
    EXPECT_EQ(selector->GetSelectedFileName().ToUTF8(), "two.txt");
    // With several paths the first one decides: the selector ends in b/deep and lists its only
    // file.
    EXPECT_TRUE(selector->AcceptFiles({dir["b/deep"], dir["top.txt"]}));
    EXPECT_EQ(selector->GetSelectedDirectory(), dir["b/deep"]);
    EXPECT_EQ(Files(selector), (std::vector<std::string> {"x.txt"}));
    EXPECT_FALSE(selector->AcceptFiles({}));
    // Disabling the window is enough for the selector to refuse drops and keep its selection.
    window->SetEnabled(false);
    EXPECT_FALSE(selector->AcceptFiles({dir["top.txt"]})) << "a disabled selector";
    EXPECT_EQ(selector->GetSelectedDirectory(), dir["b/deep"]);
}

TEST_F(MFileSelectorTest, TheSavedStateRestoresTheDirectoryThenItsCurrentFile)
{
    MFileSelector* selector = MakeSelector();
    selector->SelectPath(MString("a"), MString("two.txt"));
    MXMLItem state(nullptr, MString("state"));
    // SaveState writes into the XML item, which LoadState then reads on a second selector with the
    // same root.
    selector->SaveState(state);

    auto other = MakeWindow("other", MPoint(500, 400));
    auto* copy = new MFileSelector(other.get(), MString("fileselector"), dir[""], nullptr,
                                   MFileSelector::DialogOptions);
    other->SetLayout(copy);
    ShowWindow(other.get());
    copy->LoadState(state);
    // The directory is restored and listed first, so the saved file name can then be found among
    // its rows.
    EXPECT_EQ(copy->GetSelectedDirectory(), dir["a"]);
    EXPECT_EQ(Files(copy), (std::vector<std::string> {"one.txt", "song.wav", "two.txt"}));
    EXPECT_EQ(copy->GetSelectedFileName().ToUTF8(), "two.txt");
    EXPECT_TRUE(copy->GetList()->GetFlag(MControl::FlagEnableSaveState));
    EXPECT_TRUE(copy->GetTree()->GetFlag(MControl::FlagEnableSaveState));
}

TEST_F(MFileSelectorTest, ADirectoryThatIsNotThereDisablesAndEmptiesTheList)
{
    MFileSelector* selector = MakeSelector();
    selector->SelectPath(MString("a"), MString());
    ASSERT_FALSE(Files(selector).empty());
    // Deleting the selected directory on disk and then refreshing leaves the list disabled and
    // empty.
    fs::remove_all(dir.Path() / "a");
    selector->Refresh(MString());
    EXPECT_FALSE(selector->GetList()->IsEnabled());
    EXPECT_TRUE(Files(selector).empty());
    // Selecting a file in the root directory, which still exists, enables the list again.
    selector->SelectPath(MString(), MString("top.txt"));
    EXPECT_TRUE(selector->GetList()->IsEnabled());
    EXPECT_EQ(selector->GetSelectedFileName().ToUTF8(), "top.txt");
}

} // namespace
