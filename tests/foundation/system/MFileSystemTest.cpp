/*
 * Tests for the MFile file-system operations and MFileFinder, each run in a fresh test::SandboxDir
 * whose paths are built with dir["..."]. They cover existence checks, path identity through links,
 * creating, deleting, renaming, copying and moving files and trees, and listing folders with
 * filters and observers. Failures are checked by the exact text MessageOf captures, which names
 * the path and ends with the system's error description. Several tests build TreeWithLinks to show
 * that links are handled as links and that the outside folder, snapshotted before, is never
 * changed.
 */
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/system/MFileFinder.h"
#include "tests/foundation/system/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test::MakeFile;
using test::MessageOf;
using test::ReadFile;
using test::Snapshot;

namespace {

// Copies an MStringList into a vector of UTF-8 strings in index order, so whole lists can be
// compared with one EXPECT_EQ.
std::vector<std::string> Items(const MStringList& list)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetItem(i).ToUTF8());
    return items;
}

// A tree with files, a sub-folder, and links to a file and a folder that lie
// outside it, next to the outside they point to.
struct TreeWithLinks {
    // The outside folder is filled first because both links point into it, and its snapshot is
    // taken last so it records the finished setup.
    explicit TreeWithLinks(const test::SandboxDir& dir)
        : tree(dir.Path() / "tree"),
          outside(dir.Path() / "outside")
    {
        MakeFile(outside / "kept.txt", "outside bytes");
        MakeFile(outside / "inner" / "deep.txt", "deep outside");
        MakeFile(tree / "a.txt", "alpha");
        MakeFile(tree / "sub" / "b.txt", "beta");
        MakeFile(tree / "sub" / "deeper" / "c.txt", "gamma");
        // A link to a file in the tree root and a link to a folder one level down, so walks and
        // deletes meet both kinds at different depths.
        fs::create_symlink(outside / "kept.txt", tree / "file-link");
        fs::create_directory_symlink(outside, tree / "sub" / "folder-link");
        outsideBefore = Snapshot(outside);
    }

    fs::path tree;
    fs::path outside;
    // Path-to-contents map of the outside folder, compared with later snapshots to prove that no
    // operation reached through a link.
    std::map<std::string, std::string> outsideBefore;
};

} // namespace

TEST(MFileSystem, ExistenceTests)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "file", "x");
    fs::create_directory(dir.Path() / "folder");
    fs::create_directory_symlink(dir.Path() / "folder", dir.Path() / "folder-link");
    fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");

    struct Case {
        MString path;
        bool exists, isFile, directory;
    };
    // The empty path is expected to be an existing folder, and a dangling link is expected to
    // count as an existing file even though its target is missing.
    const Case cases[] = {
        {"", true, false, true}, // the empty path stands for the list of drives
        {dir["file"], true, true, false},
        {dir["folder"], true, false, true},
        {dir["folder-link"], true, false, true},
        {dir["dangling"], true, true, false}, // the entry is there, its target is not
        {dir["missing"], false, false, false},
        {dir["file/below"], false, false, false},
    };
    // All four queries run on every path; IsReadyDirectory is expected to agree with
    // DirectoryExists in each case, the empty path and the dangling link included.
    for (const Case& c : cases) {
        const std::string name = c.path.ToUTF8();
        EXPECT_EQ(MFile::Exists(c.path), c.exists) << name;
        EXPECT_EQ(MFile::IsFile(c.path), c.isFile) << name;
        EXPECT_EQ(MFile::DirectoryExists(c.path), c.directory) << name;
        EXPECT_EQ(MFile::IsReadyDirectory(c.path), c.directory) << name;
    }
}

// Paths compare as the places they lead to: links before "..", and the part
// that does not exist (a file already deleted) as text.
TEST(MFileSystem, IsSamePathComparesThePlacesPathsLeadTo)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "real" / "sub" / "file", "x");
    fs::create_directory_symlink(dir.Path() / "real", dir.Path() / "link");
    fs::create_directory_symlink(dir.Path() / "real" / "sub", dir.Path() / "sub-link");
    struct Case {
        MString a, b;
        bool same;
    };
    // Each pair is also checked in reverse order, so the relation must be symmetric. A difference
    // in letter case makes paths different here, and two empty paths never count as the same.
    // "sub-link/.." leads through the link to real, not back to the sandbox.
    const Case cases[] = {
        {dir["real/sub/file"], dir["real/sub/file"], true},
        {dir["real/sub"], dir["real/sub/"], true},
        {dir["real/./sub/../sub/file"], dir["real/sub/file"], true},
        {dir["link/sub/file"], dir["real/sub/file"], true},
        {dir["sub-link/.."], dir["real"], true}, // the link first, then its parent
        {dir["link/sub/gone"], dir["real/sub/gone"], true},
        {dir["real/gone/deeper/../file"], dir["link/gone/file"], true},
        {dir["real/sub/file"], dir["real/sub/File"], false},
        {dir["real/sub"], dir["real/sub 2"], false},
        {dir["sub-link/.."], dir[""], false},
        {MString(), MString(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MFile::IsSamePath(c.a, c.b), c.same) << c.a.ToUTF8() << " " << c.b.ToUTF8();
        EXPECT_EQ(MFile::IsSamePath(c.b, c.a), c.same) << c.b.ToUTF8() << " " << c.a.ToUTF8();
    }
}

TEST(MFileSystem, CurrentDirectoryHasNoLengthLimit)
{
    test::SandboxDir dir;
    fs::path deep = dir.Path();
    // Eight components of 40 letters plus " x\y", which come to more than 350 characters below the
    // sandbox; each name holds a literal backslash that must not be read as a separator.
    for (int i = 0; i < 8; ++i)
        deep /= std::string(40, char('a' + i)) + " x\\y";
    fs::create_directories(deep);
    // Saved so the process-wide current directory can be put back at the end of the test.
    const MString before = MFile::GetCurrentDirectory();

    MFile::SetCurrentDirectory(MString::FromUTF8(deep.string()));
    // The expected value uses fs::canonical, so GetCurrentDirectory must return the path with
    // links resolved.
    EXPECT_EQ(MFile::GetCurrentDirectory().ToUTF8(), fs::canonical(deep).string())
        << "a backslash in a name is kept";

    // Nothing is thrown for the missing folder, and the check below shows the current directory
    // did not change.
    MFile::SetCurrentDirectory(dir["missing"]); // not reported
    EXPECT_EQ(MFile::GetCurrentDirectory().ToUTF8(), fs::canonical(deep).string());
    MFile::SetCurrentDirectory("/");
    EXPECT_EQ(MFile::GetCurrentDirectory().ToUTF8(), "/");
    MFile::SetCurrentDirectory(before);
}

TEST(MFileSystem, CreatePathMakesEveryMissingDirectory)
{
    test::SandboxDir dir;
    fs::create_directory(dir.Path() / "x");
    // Only x exists beforehand, so both y and z must be created.
    MFile::CreatePath(dir["x/y/z"]);
    EXPECT_TRUE(fs::is_directory(dir.Path() / "x/y/z"));
    // Repeating CreatePath, or calling CreateDirectory on a folder that already exists, must
    // succeed without throwing.
    MFile::CreatePath(dir["x/y/z"]); // again: nothing to do
    MFile::CreateDirectory(dir["x"]);

    MakeFile(dir.Path() / "file", "");
    // The prefix "file" already exists as a regular file, so making it a folder fails with "File
    // exists", and the message names that prefix instead of the full path.
    EXPECT_EQ(MessageOf([&] { MFile::CreatePath(dir["file/sub/deeper"]); }),
              "Could not create path \"" + dir["file"].ToUTF8() + "\". File exists")
        << "the first prefix that could not be made is named";
    // CreateDirectory makes one level only: because "none" is missing it fails, and the message
    // names the full path it was given.
    EXPECT_EQ(MessageOf([&] { MFile::CreateDirectory(dir["none/sub"]); }),
              "Could not create path \"" + dir["none/sub"].ToUTF8() + "\". No such file or directory");
}

TEST(MFileSystem, DeleteAndRemoveDirectory)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "read-only", "x");
    // Only the owner may read the file, yet Delete must still remove it; on POSIX, unlinking
    // depends on write access to the containing folder.
    fs::permissions(dir.Path() / "read-only", fs::perms::owner_read);
    MFile::Delete(dir["read-only"]);
    EXPECT_FALSE(fs::exists(dir.Path() / "read-only"));

    fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");
    // The link's target was never created; Delete must remove the link itself.
    MFile::Delete(dir["dangling"]);
    EXPECT_FALSE(fs::is_symlink(dir.Path() / "dangling"));

    EXPECT_EQ(MessageOf([&] { MFile::Delete(dir["missing"]); }),
              "Could not delete file \"" + dir["missing"].ToUTF8() + "\". No such file or directory");
    MakeFile(dir.Path() / "full" / "f", "");
    // RemoveDirectory refuses a folder that still has contents; once f is deleted, the same call
    // succeeds.
    EXPECT_EQ(MessageOf([&] { MFile::RemoveDirectory(dir["full"]); }),
              "Could not remove directory \"" + dir["full"].ToUTF8() + "\". Directory not empty");
    MFile::Delete(dir["full/f"]);
    MFile::RemoveDirectory(dir["full"]);
    EXPECT_FALSE(fs::exists(dir.Path() / "full"));
}

TEST(MFileSystem, WalkTreeReportsEachDirectoryAfterItsContents)
{
    test::SandboxDir dir;
    TreeWithLinks fixture(dir);
    struct Seen {
        std::vector<std::string> paths;
        std::vector<bool> directories;
    } seen;
    // Receives each reported path, the context pointer handed to WalkTree, and whether the entry
    // counts as a folder.
    const auto record = [](const MString& path, void* context, bool isDirectory) {
        auto* s = static_cast<Seen*>(context);
        s->paths.push_back(path.ToUTF8());
        s->directories.push_back(isDirectory);
    };
    MFile::WalkTree(record, &seen, dir["tree"], false);

    // Seven entries (a.txt, file-link, sub, sub/b.txt, sub/deeper, sub/deeper/c.txt,
    // sub/folder-link) plus the root make eight.
    ASSERT_EQ(seen.paths.size(), 8u);
    EXPECT_EQ(seen.paths.back(), dir["tree"].ToUTF8()) << "the root comes last";
    for (size_t i = 0; i < seen.paths.size(); ++i) {
        const fs::path path = seen.paths[i];
        // symlink_status does not follow links, so a link to a folder must be reported as a
        // non-folder.
        EXPECT_EQ(seen.directories[i], fs::is_directory(fs::symlink_status(path))) << path;
        // No later path may begin with an earlier path followed by "/", so each folder must come
        // after everything below it.
        for (size_t j = i + 1; j < seen.paths.size(); ++j)
            EXPECT_NE(seen.paths[j].rfind(seen.paths[i] + "/", 0), 0u) << path << " came before its contents";
    }
    EXPECT_EQ(std::count(seen.paths.begin(), seen.paths.end(), dir["tree/sub/folder-link"].ToUTF8()), 1)
        << "a link to a folder is reported, not entered";

    seen = {};
    // A file given as the root is reported once, as a non-folder.
    MFile::WalkTree(record, &seen, dir["tree/a.txt"], false);
    EXPECT_EQ(seen.paths, std::vector<std::string> {dir["tree/a.txt"].ToUTF8()});
    EXPECT_EQ(seen.directories, std::vector<bool> {false});

    seen = {};
    // With the last argument true, the root is left out and only its contents are reported.
    MFile::WalkTree(record, &seen, dir["tree/sub/deeper"], true);
    EXPECT_EQ(seen.paths, std::vector<std::string> {dir["tree/sub/deeper/c.txt"].ToUTF8()}) << "root skipped";
}

TEST(MFileSystem, DeleteTreeRemovesLinksNotWhatTheyLeadTo)
{
    test::SandboxDir dir;
    TreeWithLinks fixture(dir);
    MFile::DeleteTree(dir["tree"]);
    EXPECT_FALSE(fs::exists(fixture.tree));
    EXPECT_EQ(Snapshot(fixture.outside), fixture.outsideBefore) << "the outside is untouched";

    fs::create_directory_symlink(fixture.outside, dir.Path() / "root-link");
    // root-link points at the outside folder; only the link may go, and the snapshot shows the
    // folder it leads to stays whole.
    MFile::DeleteTree(dir["root-link"]);
    EXPECT_FALSE(fs::is_symlink(dir.Path() / "root-link"));
    EXPECT_EQ(Snapshot(fixture.outside), fixture.outsideBefore)
        << "a link given as the root is deleted as a link";

    MakeFile(dir.Path() / "single", "x");
    MFile::DeleteTree(dir["single"]);
    EXPECT_FALSE(fs::exists(dir.Path() / "single"));
    // A missing root fails with the same message Delete gives for a missing file.
    EXPECT_EQ(MessageOf([&] { MFile::DeleteTree(dir["missing"]); }),
              "Could not delete file \"" + dir["missing"].ToUTF8() + "\". No such file or directory");
}

// A tmpfs mounted at a folder for the scope; mounting needs the administrator.
class TemporaryMount {
public:
    explicit TemporaryMount(const fs::path& at) : at_(at)
    {
        // The path is wrapped in single quotes for the shell and errors are discarded; a zero exit
        // status is taken to mean the mount succeeded.
        mounted_ = std::system(("mount -t tmpfs tmpfs '" + at.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~TemporaryMount()
    {
        // Unmounts only what this object mounted, and expects the unmount to succeed.
        if (mounted_) {
            EXPECT_EQ(std::system(("umount '" + at_.string() + "'").c_str()), 0);
        }
    }
    bool IsMounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

TEST(MFileSystem, DeleteTreeOnOneDeviceKeepsWhatIsMountedBelow)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "tree" / "a.txt", "alpha");
    fs::create_directories(dir.Path() / "tree" / "sub" / "mounted");
    // The file is written only after mounting, so it lies on the tmpfs and not on the sandbox's
    // device.
    TemporaryMount mount(dir.Path() / "tree" / "sub" / "mounted");
    if (!mount.IsMounted())
        GTEST_SKIP() << "mounting needs the administrator";
    MakeFile(dir.Path() / "tree" / "sub" / "mounted" / "kept.txt", "other device");
    // With the second argument true, everything on the tree's device is deleted, the mounted
    // folder stays, and removing the root then fails with the cross-device error naming the root.
    EXPECT_EQ(MessageOf([&] { MFile::DeleteTree(dir["tree"], true); }),
              "Could not remove directory \"" + dir["tree"].ToUTF8() + "\". Invalid cross-device link");
    EXPECT_EQ(ReadFile(dir.Path() / "tree" / "sub" / "mounted" / "kept.txt"), "other device");
    EXPECT_FALSE(fs::exists(dir.Path() / "tree" / "a.txt")) << "the rest of the tree is gone";

    // A mount point given as the path itself is refused before anything goes.
    EXPECT_EQ(MessageOf([&] { MFile::DeleteTree(dir["tree/sub/mounted"], true); }),
              "Could not remove directory \"" + dir["tree/sub/mounted"].ToUTF8() + "\". Invalid cross-device link");
    EXPECT_EQ(ReadFile(dir.Path() / "tree" / "sub" / "mounted" / "kept.txt"), "other device");
}

TEST(MFileSystem, RenameNeverReplacesAndComparesExactly)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "a.txt", "source");
    MakeFile(dir.Path() / "b.txt", "target");
    // Rename never replaces an existing target; it fails with "File exists" and leaves the target
    // unchanged.
    EXPECT_EQ(MessageOf([&] { MFile::Rename(dir["a.txt"], dir["b.txt"]); }),
              "Could not rename file \"" + dir["a.txt"].ToUTF8() + "\" to \"" + dir["b.txt"].ToUTF8()
                  + "\". File exists");
    EXPECT_EQ(ReadFile(dir.Path() / "b.txt"), "target") << "the existing target is intact";
    // "./a.txt" names a.txt itself, and it is still refused as an existing target.
    EXPECT_FALSE(MessageOf([&] { MFile::Rename(dir["a.txt"], dir["./a.txt"]); }).empty())
        << "a second spelling of the same file is an existing target";

    // The identical spelling is accepted and changes nothing.
    MFile::Rename(dir["a.txt"], dir["a.txt"]); // nothing to do
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "source");

    const struct {
        const char* from;
        const char* to;
    } renames[] = {{"a.txt", "A.txt"},
                   {"A.txt", "r\xC3\xA9sum\xC3\xA9.txt"},
                   {"r\xC3\xA9sum\xC3\xA9.txt", "resume.txt"}};
    // Each rename in the chain must move the file: one changes only letter case, one moves into a
    // name with bytes above ASCII, and one moves back out of it.
    for (const auto& r : renames) {
        MFile::Rename(dir[r.from], dir[r.to]);
        EXPECT_FALSE(fs::exists(dir.Path() / r.from)) << r.from << " -> " << r.to;
        EXPECT_EQ(ReadFile(dir.Path() / r.to), "source") << r.from << " -> " << r.to;
    }
}

TEST(MFileSystem, CopyFileRefusesTheSameFile)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "a", "precious");
    fs::create_symlink(dir.Path() / "a", dir.Path() / "link-to-a");
    // Three spellings of a itself: through a dot segment, through a link to it, and the plain
    // path. Each must be refused with a's contents left intact.
    for (const MString& same : {dir["./a"], dir["link-to-a"], dir["a"]}) {
        EXPECT_FALSE(MessageOf([&] { MFile::CopyFile(dir["a"], same); }).empty()) << same.ToUTF8();
        EXPECT_EQ(ReadFile(dir.Path() / "a"), "precious") << same.ToUTF8();
    }

    MakeFile(dir.Path() / "longer", std::string(10000, 'z'));
    // "longer" held 10000 bytes and must end up holding exactly the 8 bytes of "precious".
    MFile::CopyFile(dir["a"], dir["longer"]);
    EXPECT_EQ(ReadFile(dir.Path() / "longer"), "precious") << "an existing target is truncated first";
    // Copying from a missing source fails, and the next check shows that no empty target is left
    // behind.
    EXPECT_FALSE(MessageOf([&] { MFile::CopyFile(dir["missing"], dir["copy"]); }, MErrorOpen).empty())
        << "the stream's failure";
    EXPECT_FALSE(fs::exists(dir.Path() / "copy"));
}

TEST(MFileSystem, CopyTreeCopiesLinksAsLinks)
{
    test::SandboxDir dir;
    TreeWithLinks fixture(dir);
    const auto treeBefore = Snapshot(fixture.tree);
    // copy/of does not exist beforehand, so CopyTree must create the missing parents of the
    // target.
    MFile::CopyTree(dir["tree"], dir["copy/of/tree"]);
    // Equal snapshots and the is_symlink check together show that links are recreated as links,
    // not followed.
    EXPECT_EQ(Snapshot(dir.Path() / "copy/of/tree"), treeBefore);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "copy/of/tree/sub/folder-link"));
    EXPECT_EQ(Snapshot(fixture.tree), treeBefore);
    EXPECT_EQ(Snapshot(fixture.outside), fixture.outsideBefore);

    // A file given as the source is copied to a file at the target path.
    MFile::CopyTree(dir["tree/a.txt"], dir["single.txt"]);
    EXPECT_EQ(ReadFile(dir.Path() / "single.txt"), "alpha");
}

TEST(MFileSystem, CopyOrMoveIntoTheOwnTreeIsRefused)
{
    test::SandboxDir dir;
    TreeWithLinks fixture(dir);
    const auto treeBefore = Snapshot(fixture.tree);
    fs::create_directory_symlink(fixture.tree / "sub", dir.Path() / "sub-link");
    // Five ways to name a place inside tree: a new child, tree itself, a dot segment, a link from
    // outside into tree/sub, and ".." through a folder x that does not exist. CopyTree and Move
    // must both refuse each with the same message and change nothing.
    for (const MString& target :
         {dir["tree/sub/new"], dir["tree"], dir["tree/./sub"], dir["sub-link/new"], dir["tree/x/../sub/y"]}) {
        const std::string expected = "Could not copy \"" + dir["tree"].ToUTF8() + "\" to \"" + target.ToUTF8()
            + "\", which lies inside it.";
        EXPECT_EQ(MessageOf([&] { MFile::CopyTree(dir["tree"], target); }), expected);
        EXPECT_EQ(MessageOf([&] { MFile::Move(dir["tree"], target); }), expected);
        EXPECT_EQ(Snapshot(fixture.tree), treeBefore) << "nothing changed for " << target.ToUTF8();
    }
    // A sibling whose name begins with the source's is no part of it, before it exists and after.
    EXPECT_EQ(MessageOf([&] { MFile::CopyTree(dir["tree/sub"], dir["tree/sub-copy"]); }), "");
    EXPECT_EQ(ReadFile(fixture.tree / "sub-copy/b.txt"), "beta");
    MakeFile(fixture.tree / "sub/new.txt", "new");
    // Copying onto the sub-copy folder, which now exists, is allowed and brings the newly added
    // file along.
    EXPECT_EQ(MessageOf([&] { MFile::CopyTree(dir["tree/sub"], dir["tree/sub-copy"]); }), "");
    EXPECT_EQ(ReadFile(fixture.tree / "sub-copy/new.txt"), "new");
    // Moving onto the existing sub-copy also succeeds, and the files leave sub.
    EXPECT_EQ(MessageOf([&] { MFile::Move(dir["tree/sub"], dir["tree/sub-copy"]); }), "");
    EXPECT_FALSE(fs::exists(fixture.tree / "sub/b.txt"));
}

TEST(MFileSystem, MoveCarriesTreesAndLinks)
{
    test::SandboxDir dir;
    TreeWithLinks fixture(dir);
    const auto treeBefore = Snapshot(fixture.tree);
    // "moved" does not exist yet; the whole tree must arrive with its links intact, while the
    // outside folder stays untouched.
    MFile::Move(dir["tree"], dir["moved"]);
    EXPECT_FALSE(fs::exists(fixture.tree));
    EXPECT_EQ(Snapshot(dir.Path() / "moved"), treeBefore);
    EXPECT_EQ(Snapshot(fixture.outside), fixture.outsideBefore);

    // A file onto an existing one: the rename is refused, the copy replaces it.
    MakeFile(dir.Path() / "old", "old bytes");
    MFile::Move(dir["moved/a.txt"], dir["old"]);
    EXPECT_EQ(ReadFile(dir.Path() / "old"), "alpha");
    EXPECT_FALSE(fs::exists(dir.Path() / "moved/a.txt"));

    // Onto itself under another spelling: nothing is lost, nothing thrown.
    MFile::Move(dir["old"], dir["./old"]);
    EXPECT_EQ(ReadFile(dir.Path() / "old"), "alpha");

    // Into a folder that does not exist: gives up silently, the source stays.
    MFile::Move(dir["old"], dir["none/old"]);
    EXPECT_EQ(ReadFile(dir.Path() / "old"), "alpha");
    // The missing parent folder is not created.
    EXPECT_FALSE(fs::exists(dir.Path() / "none"));
}

TEST(MFileSystem, GetFileListForms)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "d/b.TXT", "");
    MakeFile(dir.Path() / "d/a.txt", "");
    MakeFile(dir.Path() / "d/c.dat", "");
    MakeFile(dir.Path() / "d/Sub/x.txt", "");
    MakeFile(dir.Path() / "d/Sub/Inner/y.dat", "");
    MakeFile(dir.Path() / "elsewhere/z.txt", "");
    fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "d/link");
    MFileFilter textFiles;
    textFiles.Add("Text", "txt");

    // Not recursive, relative to the directory itself: sorted bare names.
    MStringList list;
    // The first two flags select folders and files. Base and path are the same folder, so bare
    // names come back, listed without regard to letter case ("link" before "Sub").
    MFile::GetFileList(true, true, dir["d"], dir["d"], false, list);
    EXPECT_EQ(Items(list), (std::vector<std::string> {"a.txt", "b.TXT", "c.dat", "link", "Sub"}));

    // Appended to what the list held, and the whole list sorted.
    MFile::GetFileList(false, true, dir["d"], dir["d"], false, list, &textFiles);
    EXPECT_EQ(Items(list),
              (std::vector<std::string> {"a.txt", "a.txt", "b.TXT", "b.TXT", "c.dat", "link", "Sub"}));

    // Recursive with an empty base: absolute paths, every folder before its
    // contents, the link to a folder listed but not entered.
    list.Clear();
    // Eight entries: five at the top of d plus Sub/x.txt, Sub/Inner and Sub/Inner/y.dat.
    MFile::GetFileList(true, true, "", dir["d"], true, list);
    std::vector<std::string> items = Items(list);
    ASSERT_EQ(items.size(), 8u);
    const std::string base = dir["d"].ToUTF8() + "/";
    auto position = [&](const std::string& name) {
        return std::find(items.begin(), items.end(), base + name) - items.begin();
    };
    EXPECT_LT(position("Sub"), position("Sub/x.txt"));
    EXPECT_LT(position("Sub/Inner"), position("Sub/Inner/y.dat"));
    // std::find returns the end, position 8, for a name that is missing; so link is listed and
    // nothing below it is.
    EXPECT_LT(position("link"), 8);
    EXPECT_EQ(position("link/z.txt"), 8);

    // Recursive files only, filtered, relative to the parent: folders are never filtered.
    list.Clear();
    // Base is the parent of d, so results start with "d/"; the filter drops both .dat files, and
    // no folders are asked for.
    MFile::GetFileList(false, true, dir[""], dir["d"], true, list, &textFiles);
    items = Items(list);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string> {"d/Sub/x.txt", "d/a.txt", "d/b.TXT"}));

    // A file as the path: itself, when files are wanted and the filter takes it.
    list.Clear();
    // Of these four calls only the first adds an entry: c.dat fails the filter, the third asks for
    // folders only, and the missing path adds nothing without throwing.
    MFile::GetFileList(true, true, dir[""], dir["d/a.txt"], false, list, &textFiles);
    MFile::GetFileList(true, true, dir[""], dir["d/c.dat"], false, list, &textFiles);
    MFile::GetFileList(true, false, dir[""], dir["d/a.txt"], false, list);
    MFile::GetFileList(true, true, dir[""], dir["d/missing"], false, list);
    EXPECT_EQ(Items(list), std::vector<std::string> {"d/a.txt"});

    // The empty path lists the root, as the drives.
    list.Clear();
    // Folders only, with an empty path, lists the single root "/".
    MFile::GetFileList(true, false, "", "", false, list);
    EXPECT_EQ(Items(list), std::vector<std::string> {"/"});
    list.Clear();
    MFile::GetDrives(list);
    EXPECT_EQ(Items(list), std::vector<std::string> {"/"});
}

TEST(MFileSystem, GetFileListAsksTheObserver)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "top.txt", "");
    MakeFile(dir.Path() / "skip/hidden.txt", "");
    MakeFile(dir.Path() / "keep/shown.txt", "");
    // ShouldList is asked before each folder is listed; returning false for "skip" keeps
    // hidden.txt out of the results.
    struct SkipOne : MFile::ListObserver {
        bool ShouldList(const MString& directory) override
        {
            asked.push_back(directory.ToUTF8());
            return MFile::GetFileName(directory).ToUTF8() != "skip";
        }
        std::vector<std::string> asked;
    } observer;
    MStringList list;
    MFile::GetFileList(false, true, dir[""], dir[""], true, list, nullptr, &observer);
    std::vector<std::string> items = Items(list);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string> {"keep/shown.txt", "top.txt"}));
    // Three questions: the root, keep and skip; skip is asked but not entered.
    EXPECT_EQ(observer.asked.size(), 3u);
}

TEST(MFileSystem, FinderEdgeCases)
{
    test::SandboxDir dir;
    fs::create_directory(dir.Path() / "empty");
    MakeFile(dir.Path() / "file", "");
    MFileFinder::Entry entry;

    // An empty folder yields no entry at all.
    MFileFinder empty(dir["empty"], true, true, nullptr);
    EXPECT_FALSE(empty.Next(entry)) << "nothing, not even . and ..";

    // Both failures are thrown by the constructor, before Next is ever called.
    EXPECT_EQ(MessageOf([&] { MFileFinder finder(dir["missing"], true, true, nullptr); }),
              "Could not access path \"" + dir["missing"].ToUTF8()
                  + "\" to get file list. No such file or directory");
    EXPECT_EQ(MessageOf([&] { MFileFinder finder(dir["file"], true, true, nullptr); }),
              "Could not access path \"" + dir["file"].ToUTF8() + "\" to get file list. Not a directory");

    fs::create_directory_symlink(dir.Path() / "empty", dir.Path() / "link");
    // Folders only: "file" is left out, and the link to a folder is reported as a folder.
    MFileFinder links(dir[""], true, false, nullptr);
    std::vector<std::string> folders;
    while (links.Next(entry))
        folders.push_back(entry.name.ToUTF8() + (entry.isDirectory ? "/" : ""));
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string> {"empty/", "link/"}))
        << "a link to a folder is a folder here";

    // The empty path yields a single folder entry "/" and then ends; with folders turned off it
    // yields nothing.
    MFileFinder roots("", true, false, nullptr);
    ASSERT_TRUE(roots.Next(entry));
    EXPECT_EQ(entry.name.ToUTF8(), "/");
    EXPECT_TRUE(entry.isDirectory);
    EXPECT_FALSE(roots.Next(entry));
    MFileFinder noRoots("", false, true, nullptr);
    EXPECT_FALSE(noRoots.Next(entry));
}

TEST(MFileSystem, NamesThatAreNotUTF8ReopenExactly)
{
    test::SandboxDir dir;
    const std::string stray = "caf\xE9 \xFF.txt"; // Latin-1 bytes, no valid UTF-8
    MakeFile(dir.Path() / stray, "bytes");
    MStringList names;
    // Files only, without recursion, in a sandbox holding just the one file.
    MFile::GetFileList(false, true, dir[""], dir[""], false, names);
    ASSERT_EQ(names.GetCount(), 1);
    const MString name = names.GetItem(0);
    // The name must come back as the exact original bytes, even though they are not valid UTF-8.
    EXPECT_EQ(name.ToUTF8(), stray);

    const MString path = MFile::JoinPath(dir[""], name);
    EXPECT_TRUE(MFile::IsFile(path));
    // The MString name joined to the folder must reach the same file on disk for copy and rename,
    // as the bytes read back show.
    MFile::CopyFile(path, path + ".copy");
    EXPECT_EQ(ReadFile(dir.Path() / (stray + ".copy")), "bytes");
    MFile::Rename(path, path + ".renamed");
    EXPECT_EQ(ReadFile(dir.Path() / (stray + ".renamed")), "bytes");
    // The sandbox root itself is deleted, including the copied and renamed files.
    MFile::DeleteTree(dir[""]);
    EXPECT_FALSE(fs::exists(dir.Path()));
}
