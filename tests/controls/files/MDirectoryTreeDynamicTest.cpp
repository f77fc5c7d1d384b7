/*
 * Checks a tree item that stands for a directory and lists only its subdirectories, on first
 * demand, in case-folded order. The tests follow an item through its states: closing drops the
 * listing and reopening reads the disk again. The leaf answer is remembered until Refresh, and a
 * directory that is gone, empty or unreadable gets its answer through listing. When icons are
 * asked for, each child also reads its directory's settings file and icon. Further tests cover the
 * paths joined below a root, including the empty root that holds "/", and name lookup, which
 * prefers the exact name before a case-folded one.
 */
#include "controls/files/MDirectoryTreeDynamic.h"

#include "graphics/bitmap/MBitmap.h"
#include "tests/foundation/system/FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using test::MakeFile;
using test::SandboxDir;

namespace {

// Reading the child count and children makes the item list its directory if it has not yet, as the
// first test shows.
std::vector<std::string> ChildNames(const MDirectoryTreeDynamic& item)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < item.GetChildCount(); ++i)
        names.push_back(item.GetChild(i)->GetName().ToUTF8());
    return names;
}

// Creates each relative path together with any missing parent directories.
void MakeDirs(const SandboxDir& dir, std::initializer_list<const char*> relatives)
{
    for (const char* relative : relatives)
        fs::create_directories(dir.Path() / relative);
}

TEST(MDirectoryTreeDynamic, ListsOnFirstAskInFoldedOrderOnlyDirectories)
{
    SandboxDir dir;
    MakeDirs(dir, {"b", "A"});
    MakeFile(dir.Path() / "file.txt", "not listed");
    MDirectoryTreeDynamic root(dir[""], false);
    EXPECT_FALSE(root.IsScanned());
    // Made after the item: only a listing at the first ask can see it.
    MakeDirs(dir, {"a2", "c", ".hidden"});
    // Names are compared with case folded, so "A" falls between ".hidden" and "a2", and "file.txt"
    // is left out because it is a file.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string> {".hidden", "A", "a2", "b", "c"}));
    EXPECT_TRUE(root.IsScanned());
    EXPECT_EQ(root.GetChild(1)->GetLevel(), 1);
}

TEST(MDirectoryTreeDynamic, ClosingDropsTheListingAndReopeningRelists)
{
    SandboxDir dir;
    MakeDirs(dir, {"old", "kept/inner"});
    MDirectoryTreeDynamic root(dir[""], false);
    root.SetOpen(true);
    ASSERT_EQ(ChildNames(root), (std::vector<std::string> {"kept", "old"}));
    // "kept" holds "inner", so it is not a leaf.
    EXPECT_FALSE(root.GetChild(0)->IsLeaf());
    MakeDirs(dir, {"new"});
    fs::remove(dir.Path() / "old");
    // While the root stays open, "new" is not seen and the removed "old" is still listed.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string> {"kept", "old"})) << "open: the listing stands";
    // Closing drops the listing, and reopening reads the disk again.
    root.SetOpen(false);
    EXPECT_FALSE(root.IsScanned());
    root.SetOpen(true);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string> {"kept", "new"}));
}

TEST(MDirectoryTreeDynamic, TheLeafTestIsRememberedUntilRefresh)
{
    SandboxDir dir;
    MakeDirs(dir, {"empty", "missing"});
    MakeFile(dir.Path() / "empty" / "file.txt", "files do not count");
    MDirectoryTreeDynamic root(dir[""], false);
    // FindChild lists the root while "missing" still exists, so the item outlives the directory it
    // was listed from.
    MDirectoryTreeDynamic& item = *root.GetChild(root.FindChild(MString("empty")));
    MDirectoryTreeDynamic& missing = *root.GetChild(root.FindChild(MString("missing")));
    fs::remove(dir.Path() / "missing");
    // "empty" holds only a file, so it is a leaf. Answering that question does not list the item.
    EXPECT_TRUE(item.IsLeaf());
    EXPECT_FALSE(item.IsScanned()) << "the leaf test lists nothing";
    MakeDirs(dir, {"empty/sub"});
    EXPECT_TRUE(item.IsLeaf()) << "remembered";
    item.SetOpen(false);
    EXPECT_TRUE(item.IsLeaf()) << "closing keeps the remembered test";
    // Refresh forgets the remembered answer, so the new "sub" is seen.
    item.Refresh();
    EXPECT_FALSE(item.IsLeaf());
    EXPECT_EQ(ChildNames(item), std::vector<std::string> {"sub"});
    EXPECT_FALSE(item.IsLeaf());

    // For a path that is no longer a directory the leaf test says no. Once a listing finds
    // nothing, it says leaf.
    EXPECT_FALSE(missing.IsLeaf()) << "a path that is no directory keeps its expander";
    EXPECT_EQ(missing.GetChildCount(), 0);
    EXPECT_TRUE(missing.IsLeaf()) << "once opened it shows what it has";
}

// The tree walks into an open item's first child whenever it is no leaf: the
// answer must match the listing, also for a directory that is gone.
TEST(MDirectoryTreeDynamic, AnOpenDirectoryIsALeafExactlyWhenItListsNothing)
{
    SandboxDir dir;
    MakeDirs(dir, {"kept/sub", "gone/sub"});
    MDirectoryTreeDynamic missingRoot(dir["missing"], false);
    missingRoot.SetOpen(true);
    EXPECT_TRUE(missingRoot.IsLeaf()) << "a root that is gone";
    EXPECT_EQ(missingRoot.GetChildCount(), 0);

    MDirectoryTreeDynamic root(dir[""], false);
    MDirectoryTreeDynamic& kept = *root.GetChild(root.FindChild(MString("kept")));
    MDirectoryTreeDynamic& gone = *root.GetChild(root.FindChild(MString("gone")));
    // "gone" is removed after the root has listed it, so opening it lists a directory that no
    // longer exists.
    fs::remove_all(dir.Path() / "gone");
    for (MDirectoryTreeDynamic* item : {&kept, &gone})
        item->SetOpen(true);
    EXPECT_TRUE(gone.IsLeaf()) << "listed after it was deleted";
    EXPECT_EQ(gone.GetChildCount(), 0);
    EXPECT_FALSE(kept.IsLeaf());
    EXPECT_EQ(ChildNames(kept), std::vector<std::string> {"sub"});
}

TEST(MDirectoryTreeDynamic, AnUnreadableDirectoryShowsAnExpanderUntilOpened)
{
    // The superuser can read any directory, so the locked case cannot happen and the test is
    // skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "the administrator reads every directory";
    SandboxDir dir;
    MakeDirs(dir, {"locked/sub"});
    fs::permissions(dir.Path() / "locked", fs::perms::none);
    MDirectoryTreeDynamic root(dir[""], false);
    MDirectoryTreeDynamic& item = *root.GetChild(0);
    // Before opening, the unreadable directory is not a leaf. The failed listing then gives zero
    // children, and after that it is a leaf.
    EXPECT_FALSE(item.IsLeaf());
    EXPECT_EQ(item.GetChildCount(), 0);
    EXPECT_TRUE(item.IsLeaf());
    // Owner rights are given back so that the sandbox's removal can reach "sub".
    fs::permissions(dir.Path() / "locked", fs::perms::owner_all);
}

TEST(MDirectoryTreeDynamic, DirectorySettingsGiveTheFontWithIconsOnly)
{
    SandboxDir dir;
    struct Case {
        const char* name;
        const char* settings; // null: no file
        int32_t font;
    };
    // Each case pairs the contents of a directory's ".dirsettings" file, or no file at all, with
    // the font the item is expected to report.
    const Case cases[] = {
        {"bold", "<dir font=\"bold\"/>", 1},   {"italic", "<dir font=\"italic\"><x/></dir>", 2},
        {"unknown", "<dir font=\"heavy\"/>", 0}, {"empty", "<dir font=\"\"/>", 0},
        {"nofont", "<dir other=\"1\"/>", -1},  {"malformed", "<dir font=\"bold\"", -1},
        {"none", nullptr, -1},
    };
    for (const Case& c : cases) {
        fs::create_directories(dir.Path() / c.name);
        if (c.settings)
            MakeFile(dir.Path() / c.name / ".dirsettings", c.settings);
    }
    // The same directory is listed twice, once with icons and once without.
    MDirectoryTreeDynamic withIcons(dir[""], true);
    MDirectoryTreeDynamic without(dir[""], false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t i = withIcons.FindChild(MString(c.name));
        ASSERT_GE(i, 0);
        EXPECT_EQ(withIcons.GetChild(i)->GetFont(), c.font);
        EXPECT_EQ(withIcons.GetChild(i)->GetCaption().GetFont(), c.font);
        // Without icons, no settings are read: every font is -1 and no item has an icon.
        EXPECT_EQ(without.GetChild(without.FindChild(MString(c.name)))->GetFont(), -1) << "no settings read";
        EXPECT_EQ(without.GetChild(without.FindChild(MString(c.name)))->GetIcon(), nullptr);
    }
}

TEST(MDirectoryTreeDynamic, ACorruptIconCostsOnlyThatDirectoryItsIcon)
{
    SandboxDir dir;
    MakeDirs(dir, {"a", "b", "c"});
    // "b" gets an icon file that is not an image.
    MakeFile(dir.Path() / "b" / ".directoryicon", "no image at all");
    MDirectoryTreeDynamic root(dir[""], true);
    // All three directories are still listed, and only "b" ends up with no icon.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string> {"a", "b", "c"}));
    EXPECT_EQ(root.GetChild(1)->GetIcon(), nullptr);
}

TEST(MDirectoryTreeDynamic, PathsJoinTheNamesBelowTheRoot)
{
    SandboxDir dir;
    MakeDirs(dir, {"a/b"});
    MDirectoryTreeDynamic root(dir[""], false);
    // Asking the children of "a" lists it on the way down to "b".
    MDirectoryTreeDynamic* b = root.GetChild(0)->GetChild(0);
    EXPECT_EQ(b->GetPath(), dir["a/b"]);
    EXPECT_EQ(b->GetRelativePath().ToUTF8(), "a/b");
    EXPECT_EQ(root.GetRelativePath().ToUTF8(), "");
    EXPECT_EQ(root.GetPath(), dir[""]);
    EXPECT_EQ(b->GetCaption().GetText().ToUTF8(), "b");

    // The empty root holds the one root "/", and the paths below it are absolute.
    MDirectoryTreeDynamic top(MString(), false);
    ASSERT_EQ(ChildNames(top), std::vector<std::string> {"/"});
    MDirectoryTreeDynamic* slash = top.GetChild(0);
    EXPECT_EQ(slash->GetPath().ToUTF8(), "/");
    // Takes the sandbox path's first part after "/", such as "x" for a sandbox at /x/y, and finds
    // it among the children of "/".
    const int32_t tmp = slash->FindChild(MString::FromUTF8(dir.Path().begin()->string() == "/"
                                                                ? std::next(dir.Path().begin())->string()
                                                                : ""));
    ASSERT_GE(tmp, 0);
    EXPECT_EQ(slash->GetChild(tmp)->GetPath().ToUTF8(), "/" + std::next(dir.Path().begin())->string());
}

TEST(MDirectoryTreeDynamic, LookupPrefersTheExactName)
{
    SandboxDir dir;
    MakeDirs(dir, {"Docs", "docs", "Other"});
    MDirectoryTreeDynamic root(dir[""], false);
    // Both "Docs" and "docs" exist, so each lookup returns its exact name. "OTHER" only matches
    // "Other" with case folded, and an unknown name gives -1.
    EXPECT_EQ(root.GetChild(root.FindChild(MString("docs")))->GetName().ToUTF8(), "docs");
    EXPECT_EQ(root.GetChild(root.FindChild(MString("Docs")))->GetName().ToUTF8(), "Docs");
    EXPECT_EQ(root.GetChild(root.FindChild(MString("OTHER")))->GetName().ToUTF8(), "Other") << "else folded";
    EXPECT_EQ(root.FindChild(MString("missing")), -1);
}

} // namespace
