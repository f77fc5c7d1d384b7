#include "foundation/system/MShell.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using test::MakeFile;
using test::MessageOf;
using test::ReadFile;

namespace {

MStringList List(std::initializer_list<const char*> items)
{
    MStringList list;
    for (const char* item : items)
        list.Add(MString::FromUTF8(item));
    return list;
}

// A shell script that writes each of its arguments as "[argument]" to the given file.
void WriteArgumentPrinter(const fs::path& script, const fs::path& output, int exitCode = 0)
{
    MakeFile(script,
             "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + output.string() + "'\nexit "
                 + std::to_string(exitCode) + "\n");
    fs::permissions(script, fs::perms::owner_all);
}

// Puts a folder first on PATH for the life of the scope.
class PathScope {
public:
    explicit PathScope(const fs::path& first) : previous_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", (first.string() + ":" + previous_).c_str(), 1);
    }
    explicit PathScope(const fs::path& only, bool) : previous_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", only.string().c_str(), 1);
    }
    ~PathScope() { setenv("PATH", previous_.c_str(), 1); }

private:
    std::string previous_;
};

// The processes whose parent is this one, zombies included.
int CountChildren()
{
    const std::string self = fs::read_symlink("/proc/self").string();
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line))
            continue;
        // pid (command) state ppid ...: the command may hold blanks, so read after its ")".
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string state;
        std::string parent;
        fields >> state >> parent;
        count += parent == self;
    }
    return count;
}

} // namespace

TEST(MShell, ExecuteWaitsForTheExitCode)
{
    struct Case {
        const char* script;
        int expected;
    };
    const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128 + 15}};
    for (const Case& c : cases) {
        const MStringList parameters = List({"-c", c.script});
        EXPECT_EQ(MFile::Execute("/bin/sh", &parameters, "", true), c.expected) << c.script;
    }
    EXPECT_EQ(MFile::Execute("/bin/true", nullptr, "", true), 0);
}

TEST(MShell, ParametersArriveWhole)
{
    test::SandboxDir dir;
    WriteArgumentPrinter(dir.Path() / "print args", dir.Path() / "args.out", 5);
    // The last one is a name read from disk that is not UTF-8: its stray byte goes back as it came.
    const MStringList parameters = List({"one two", "", "quote\"d", "$HOME", "caf\xC3\xA9", "caf\xE9"});
    EXPECT_EQ(MFile::Execute(dir["print args"], &parameters, "", true), 5);
    EXPECT_EQ(ReadFile(dir.Path() / "args.out"),
              "[one two]\n[]\n[quote\"d]\n[$HOME]\n[caf\xC3\xA9]\n[caf\xE9]\n");
}

TEST(MShell, TheDirectoryIsTheChildsAlone)
{
    test::SandboxDir dir;
    fs::create_directories(dir.Path() / "work");
    MakeFile(dir.Path() / "work/printer", "#!/bin/sh\npwd > '" + (dir.Path() / "pwd.out").string() + "'\n");
    fs::permissions(dir.Path() / "work/printer", fs::perms::owner_all);
    const MString before = MFile::GetCurrentDirectory();
    EXPECT_EQ(MFile::Execute("./printer", nullptr, dir["work"], true), 0) << "found in the child's directory";
    EXPECT_EQ(ReadFile(dir.Path() / "pwd.out"), fs::canonical(dir.Path() / "work").string() + "\n");
    EXPECT_EQ(MFile::GetCurrentDirectory(), before) << "the caller's directory is unchanged";
}

TEST(MShell, TheChildInheritsNoDescriptor)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "open.txt", "held open");
    // One opened by the framework, one by a library that knows nothing of close-on-exec.
    MStdFileStream framework(dir["open.txt"], MStdFileStream::ModeRead);
    const int foreign = ::open((dir.Path() / "open.txt").c_str(), O_RDONLY);
    ASSERT_GE(foreign, 3);
    int frameworkDescriptors = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        std::error_code error;
        if (fd == foreign || fs::read_symlink(entry.path(), error) != dir.Path() / "open.txt")
            continue;
        ++frameworkDescriptors;
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "the framework's file is close-on-exec";
    }
    EXPECT_EQ(frameworkDescriptors, 1);
    const MStringList parameters
        = List({"-c", ("ls /proc/self/fd > '" + (dir.Path() / "fds.out").string() + "'").c_str()});
    EXPECT_EQ(MFile::Execute("/bin/sh", &parameters, "", true), 0);
    ::close(foreign);
    // The listing's own descriptor for /proc/self/fd is the one above the three standard ones.
    std::istringstream listing(ReadFile(dir.Path() / "fds.out"));
    std::vector<int> descriptors;
    for (int fd; listing >> fd;)
        descriptors.push_back(fd);
    EXPECT_EQ(descriptors, (std::vector<int> {0, 1, 2, 3}));
}

TEST(MShell, DocumentsAndAddressesGoToTheDesktopOpener)
{
    test::SandboxDir dir;
    WriteArgumentPrinter(dir.Path() / "bin/xdg-open", dir.Path() / "opened.out", 7);
    MakeFile(dir.Path() / "letter.txt", "a document, not a program");
    PathScope path(dir.Path() / "bin");

    const MStringList parameters = List({"dropped"});
    EXPECT_EQ(MFile::Execute(dir["letter.txt"], &parameters, "", true), 7) << "the opener's exit code";
    EXPECT_EQ(ReadFile(dir.Path() / "opened.out"), "[" + dir["letter.txt"].ToUTF8() + "]\n")
        << "one argument: the opener takes no parameters";

    EXPECT_EQ(MFile::Execute("https://example.invalid/page?a=1", nullptr, "", true), 7);
    EXPECT_EQ(ReadFile(dir.Path() / "opened.out"), "[https://example.invalid/page?a=1]\n");

    fs::remove(dir.Path() / "opened.out");
    MFile::ExecuteWWW("");
    EXPECT_FALSE(fs::exists(dir.Path() / "opened.out")) << "the empty address opens nothing";
}

TEST(MShell, MissingFileFailsBeforeAnythingStarts)
{
    test::SandboxDir dir;
    WriteArgumentPrinter(dir.Path() / "bin/xdg-open", dir.Path() / "opened.out");
    PathScope path(dir.Path() / "bin");
    EXPECT_EQ(MessageOf([&] { MFile::Execute(dir["missing"], nullptr, "", true); }),
              "Could not execute file \"" + dir["missing"].ToUTF8() + "\". No such file or directory");
    EXPECT_FALSE(fs::exists(dir.Path() / "opened.out"));

    PathScope nowhere(dir.Path() / "empty", true);
    EXPECT_FALSE(MessageOf([&] { MFile::Execute("https://example.invalid/", nullptr, "", true); }).empty())
        << "no opener to be found";
    MFile::ExecuteWWW("https://example.invalid/"); // swallowed
}

TEST(MShell, ProgramsNotWaitedForLeaveNoZombies)
{
    test::Watchdog watchdog("children reaped");
    for (int i = 0; i < 20; ++i) {
        const MStringList parameters = List({"-c", "exit 1"});
        EXPECT_EQ(MFile::Execute("/bin/sh", &parameters, "", false), 0);
    }
    test::SpinUntil([] { return CountChildren() == 0; });
}

namespace {

// desktop-file-validate, an oracle from the desktop's own tools: exit code and output.
std::pair<int, std::string> Validate(const fs::path& file)
{
    const fs::path output = file.parent_path() / "validate.out";
    const MStringList parameters
        = List({"-c", "desktop-file-validate \"$1\" > \"$2\" 2>&1", "sh", file.c_str(), output.c_str()});
    const int code = MFile::Execute("/bin/sh", &parameters, "", true);
    return {code, ReadFile(output)};
}

} // namespace

TEST(MShell, ProgramShortcutsAreValidDesktopEntries)
{
    test::SandboxDir dir;
    const std::string program = "my \"odd\" app$ 100%";
    MakeFile(dir.Path() / "folder with blanks" / program, "#!/bin/sh\n");
    fs::permissions(dir.Path() / "folder with blanks" / program, fs::perms::owner_all);
    const MString target = dir["folder with blanks/" + program];
    const MString link = dir["launcher"];

    MFile::CreateShortcut("uninstall \"two words\" it's back\\slash", "", target, link);
    const std::string folder = dir["folder with blanks"].ToUTF8();
    // Quoted for the command line ("\\" for a backslash), then escaped as a value (each "\\" doubled).
    const std::string exec = "\"" + folder
        + "/my \\\\\"odd\\\\\" app\\\\$ 100%%\" uninstall \"two words\" \"it's\" "
          "\"back\\\\\\\\slash\"";
    EXPECT_EQ(ReadFile(dir.Path() / "launcher.desktop"),
              "[Desktop Entry]\nType=Application\nName=launcher\nComment=" + target.ToUTF8()
                  + "\nExec=" + exec + "\nPath=" + folder + "\n");
    auto [code, output] = Validate(dir.Path() / "launcher.desktop");
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;

    const struct {
        const char* arguments;
        const char* description;
        const char* name;
    } variants[]
        = {{"", "Starts the \"app\"\nnow", "plain"}, {"-a   -b", " leading blank", "with blanks \"x\""}};
    for (const auto& v : variants) {
        MFile::CreateShortcut(v.arguments, v.description, target, dir[v.name]);
        std::tie(code, output) = Validate(dir.Path() / (std::string(v.name) + ".desktop"));
        EXPECT_EQ(code, 0) << v.name << output;
        EXPECT_EQ(output.find("error"), std::string::npos) << v.name << output;
    }

    EXPECT_EQ(MessageOf([&] { MFile::CreateShortcut("", "", dir["missing"], dir["broken"]); }),
              "Could not resolve path " + dir["missing"].ToUTF8() + ".");
    EXPECT_FALSE(fs::exists(dir.Path() / "broken.desktop"));
    EXPECT_EQ(MessageOf([&] { MFile::CreateShortcut("", "", target, dir["none/link"]); }),
              "Could not create file link at \"" + dir["none/link.desktop"].ToUTF8() + "\" to \""
                  + target.ToUTF8() + "\". No such file or directory");
}

// A target that is no program (a document, a folder, a file not executable)
// is opened by the desktop's opener: its entry starts the opener with the
// target as its one argument, and that target is what the entry starts.
TEST(MShell, ShortcutsToDocumentsOpenWithTheDesktopOpener)
{
    test::SandboxDir dir;
    const std::string document = "notes \"1\" 100%.txt";
    MakeFile(dir.Path() / "folder with blanks" / document, "a document, not a program");
    MakeFile(dir.Path() / "tool", "#!/bin/sh\n");
    fs::permissions(dir.Path() / "tool", fs::perms::owner_all);
    const std::string folder = dir["folder with blanks"].ToUTF8();
    struct Case {
        const char* name;
        MString target;
        std::string exec; // as written in the entry
    };
    const Case cases[] = {
        // Quoted for the command line, then escaped as a value (each "\\" doubled).
        {"document", dir["folder with blanks/" + document],
         "xdg-open \"" + folder + "/notes \\\\\"1\\\\\" 100%%.txt\""},
        {"folder", dir["folder with blanks"], "xdg-open \"" + folder + "\""},
        {"program", dir["tool"], dir["tool"].ToUTF8() + " --dropped-only-for-documents"},
    };
    for (const Case& c : cases) {
        MFile::CreateShortcut("--dropped-only-for-documents", "", c.target, dir[c.name]);
        const fs::path entry = dir.Path() / (std::string(c.name) + ".desktop");
        EXPECT_EQ(ReadFile(entry),
                  "[Desktop Entry]\nType=Application\nName=" + std::string(c.name)
                      + "\nComment=" + c.target.ToUTF8() + "\nExec=" + c.exec
                      + "\nPath=" + MFile::GetDirectory(c.target).ToUTF8() + "\n")
            << c.name;
        auto [code, output] = Validate(entry);
        EXPECT_EQ(code, 0) << c.name << output;
        EXPECT_EQ(output.find("error"), std::string::npos) << c.name << output;
        EXPECT_EQ(MFile::GetShortcutProgram(dir[c.name]).ToUTF8(), c.target.ToUTF8()) << c.name;
        EXPECT_EQ(MFile::GetShortcutAddress(dir[c.name]).ToUTF8(), "") << c.name;
    }
}

// What an entry starts is read from a regular file only: a link at the entry
// is not followed, and an entry of the other kind answers nothing. An
// internet-shortcut file beside an entry is a file of its own.
TEST(MShell, ShortcutEntriesAreReadOnlyFromRegularFiles)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "tool", "#!/bin/sh\n");
    fs::permissions(dir.Path() / "tool", fs::perms::owner_all);
    MFile::CreateShortcut("", "", dir["tool"], dir["program"]);
    MFile::CreateShortcut("", "", "https://example.invalid/", dir["web"]);
    MFile::CreateShortcut("", "", dir["tool"], dir["beside a web link file"]);
    MakeFile(dir.Path() / "beside a web link file.url", "[InternetShortcut]\nURL=https://example.invalid/\n");
    fs::create_directories(dir.Path() / "links");
    fs::create_symlink(dir.Path() / "program.desktop", dir.Path() / "links/program.desktop");
    fs::create_symlink(dir.Path() / "web.desktop", dir.Path() / "links/web.desktop");
    struct Case {
        const char* link;
        std::string program;
        std::string address;
    };
    const Case cases[] = {
        {"program", dir["tool"].ToUTF8(), ""},
        {"web", "", "https://example.invalid/"},
        {"beside a web link file", dir["tool"].ToUTF8(), ""},
        {"links/program", "", ""},
        {"links/web", "", ""},
        {"missing", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MFile::GetShortcutProgram(dir[c.link]).ToUTF8(), c.program) << c.link;
        EXPECT_EQ(MFile::GetShortcutAddress(dir[c.link]).ToUTF8(), c.address) << c.link;
    }
}

TEST(MShell, WebShortcutsAndDeletion)
{
    test::SandboxDir dir;
    MFile::CreateShortcut("ignored", "ignored", "https://example.invalid/a b?x=1&y=%20", dir["site"]);
    EXPECT_EQ(ReadFile(dir.Path() / "site.desktop"),
              "[Desktop Entry]\nType=Link\nName=site\nURL=https://example.invalid/a b?x=1&y=%20\n");
    auto [code, output] = Validate(dir.Path() / "site.desktop");
    EXPECT_EQ(code, 0) << output;

    // The internet-shortcut file of an older installation goes on its own,
    // and only as a regular file: a link at its name stays, and what it leads to.
    const std::string webLinkFile = "[InternetShortcut]\nURL=https://example.invalid/\n";
    MakeFile(dir.Path() / "site.url", webLinkFile);
    MakeFile(dir.Path() / "kept/site.url", webLinkFile);
    fs::create_symlink(dir.Path() / "kept/site.url", dir.Path() / "linked.url");
    MFile::DeleteWebLinkFile(dir["site"]);
    MFile::DeleteWebLinkFile(dir["linked"]);
    EXPECT_EQ(MessageOf([&] { MFile::DeleteWebLinkFile(dir["none"]); }), "") << "nothing there is no failure";
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "site.url")));
    EXPECT_TRUE(fs::exists(dir.Path() / "site.desktop"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "linked.url"));
    EXPECT_EQ(ReadFile(dir.Path() / "kept/site.url"), webLinkFile);

    // The entry goes by itself, whatever lies beside it.
    MakeFile(dir.Path() / "site.url", webLinkFile);
    MFile::DeleteShortcut(dir["site"]);
    EXPECT_FALSE(fs::exists(dir.Path() / "site.desktop"));
    EXPECT_TRUE(fs::exists(dir.Path() / "site.url"));
    EXPECT_EQ(MessageOf([&] { MFile::DeleteShortcut(dir["site"]); }),
              "Could not delete file \"" + dir["site.desktop"].ToUTF8() + "\". No such file or directory");
}

// Only a file of the kind an installation wrote goes: the runner's (or the
// administrator's) own regular file that reads as an internet shortcut, also
// as the other platform writes one. Another user's file, even one made in a
// sticky menu folder, or other text stays.
TEST(MShell, AWebLinkFileGoesOnlyAsTheRunnersOwnInternetShortcut)
{
    test::SandboxDir dir;
    const std::string shortcut = "[InternetShortcut]\nURL=https://example.invalid/\n";
    fs::create_directories(dir.Path() / "sticky");
    fs::permissions(dir.Path() / "sticky", fs::perms(01777));
    struct Case {
        const char* what;
        const char* link; // below the sandbox folder
        std::string text;
        fs::perms mode;
        uid_t owner; // -1: the runner
        bool removed;
    };
    const Case cases[] = {
        {"the runner's", "site", shortcut, fs::perms(0644), uid_t(-1), true},
        {"the other platform's form", "site",
         "\xEF\xBB\xBF[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n[InternetShortcut]\r\n"
         "URL=https://example.invalid/\r\n",
         fs::perms(0644), uid_t(-1), true},
        {"after a byte-order mark", "site",
         "\xEF\xBB\xBF[InternetShortcut]\r\nURL=https://example.invalid/\r\n", fs::perms(0644), uid_t(-1),
         true},
        {"other text", "site", "my notes about [InternetShortcut] files\n", fs::perms(0644), uid_t(-1),
         false},
        {"empty", "site", "", fs::perms(0644), uid_t(-1), false},
        {"writable by everyone", "site", shortcut, fs::perms(0666), uid_t(-1), false},
        {"another user's", "site", shortcut, fs::perms(0644), 65534, false},
        {"another user's in a sticky folder", "sticky/site", shortcut, fs::perms(0644), 65534, false},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        const fs::path file = dir.Path() / (std::string(c.link) + ".url");
        MakeFile(file, c.text);
        fs::permissions(file, c.mode);
        if (c.owner != uid_t(-1) && chown(file.c_str(), c.owner, gid_t(-1)) != 0) {
            skipped.push_back(c.what); // only the administrator can give a file away
            fs::remove(file);
            continue;
        }
        EXPECT_EQ(MessageOf([&] { MFile::DeleteWebLinkFile(dir[c.link]); }), "") << c.what;
        EXPECT_EQ(!fs::exists(fs::symlink_status(file)), c.removed) << c.what;
        fs::remove(file);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "the rows " << testing::PrintToString(skipped) << " did not run";
}

// A shortcut file is read no further than a shortcut can hold: one above the
// bound, even a sparse file of gigabytes that takes no room on disk, is none
// of ours, so it is neither removed nor read as an entry. Each runs in a child
// with little more address space than it holds, where a whole read would fail.
TEST(MShell, AShortcutFileAboveTheBoundIsNoneOfOursAndNotReadWhole)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "tool", "#!/bin/sh\n");
    fs::permissions(dir.Path() / "tool", fs::perms::owner_all);
    const fs::path url = dir.Path() / "site.url";
    const fs::path entry = dir.Path() / "launcher.desktop";
    struct Case {
        const char* what;
        off_t size; // the files' size: their text, then zeros
    };
    const Case cases[] = {{"a megabyte", off_t(1) << 20}, {"four gigabytes, sparse", off_t(4) << 30}};
    for (const Case& c : cases) {
        MakeFile(url, "[InternetShortcut]\nURL=https://example.invalid/\n");
        MFile::CreateShortcut("", "", dir["tool"], dir["launcher"]);
        ASSERT_EQ(truncate(url.c_str(), c.size), 0) << c.what;
        ASSERT_EQ(truncate(entry.c_str(), c.size), 0) << c.what;
        const int code = test::InChild([&] {
            if (!test::LimitAddressSpace(size_t(64) << 20))
                _exit(10);
            MFile::DeleteWebLinkFile(dir["site"]);
            _exit(MFile::GetShortcutProgram(dir["launcher"]).IsEmpty() ? 0 : 11);
        });
        EXPECT_EQ(code, 0) << c.what
                           << " (1: an error or out of memory, 10: no limit, 11: the entry was read, "
                           << "134: aborted)";
        std::error_code missing;
        EXPECT_EQ(fs::file_size(url, missing), uintmax_t(c.size)) << c.what << ": the file stays";
        fs::remove(url);
        fs::remove(entry);
    }
}

// No entry is written that the reading would take for none of ours: one
// above the bound (a very long description, a very long address) is refused
// with a message and leaves nothing, one up to it is written and read back,
// so the uninstallation finds it again. An entry of exactly 64 KiB is the
// largest either way: one byte more and it is neither written nor read.
TEST(MShell, AShortcutAboveTheBoundIsRefusedBeforeAnythingIsWritten)
{
    test::SandboxDir dir;
    MakeFile(dir.Path() / "tool", "#!/bin/sh\n");
    fs::permissions(dir.Path() / "tool", fs::perms::owner_all);
    const std::string address = "https://example.invalid/";
    const fs::path entry = dir.Path() / "Link.desktop";
    const size_t bound = 64 * 1024;
    // A program entry with a description, or a web entry with an address
    // whose path, of the length given; what it throws.
    const auto create = [&](bool web, size_t length) {
        const MString text = MString::FromUTF8(std::string(length, 'x'));
        const MString target = web ? MString::FromUTF8(address) + text : dir["tool"];
        return MessageOf([&] { MFile::CreateShortcut("", web ? MString() : text, target, dir["Link"]); });
    };
    const auto read = [&](bool web) {
        const MString link = dir["Link"];
        return (web ? MFile::GetShortcutAddress(link) : MFile::GetShortcutProgram(link)).ToUTF8();
    };
    // The length that makes an entry of the size given: what an entry holds
    // besides the description or the path, measured on a short one.
    const auto filling = [&](bool web, size_t size) {
        EXPECT_EQ(create(web, 1), "");
        const size_t besides = size_t(fs::file_size(entry)) - 1;
        fs::remove(entry);
        return size - besides;
    };
    struct Case {
        const char* what;
        bool web;
        size_t length; // of the description, or of the address's path
        bool written;
        bool full = false; // the entry is as large as the bound
    };
    const Case cases[] = {
        {"a description below the bound", false, 60 * 1024, true},
        {"a description that fills the bound", false, filling(false, bound), true, true},
        {"a description one byte above the bound", false, filling(false, bound + 1), false},
        {"a description above the bound", false, 65 * 1024, false},
        {"an address below the bound", true, 60 * 1024, true},
        {"an address that fills the bound", true, filling(true, bound), true, true},
        {"an address one byte above the bound", true, filling(true, bound + 1), false},
        {"an address above the bound", true, 65 * 1024, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(create(c.web, c.length),
                  c.written ? ""
                            : "The shortcut \"" + entry.string()
                          + "\" would be larger than 64 KiB, the most a shortcut may hold.")
            << c.what;
        const std::vector<std::string> names = c.written ? std::vector<std::string> {"Link.desktop", "tool"}
                                                         : std::vector<std::string> {"tool"};
        EXPECT_EQ(test::NamesIn(dir.Path()), names) << c.what;
        if (c.written) {
            const std::string target = c.web ? address + std::string(c.length, 'x') : dir["tool"].ToUTF8();
            EXPECT_TRUE(read(c.web) == target) << c.what << ": read back";
        }
        if (c.full) {
            EXPECT_EQ(fs::file_size(entry), bound) << c.what;
            // The same entry one byte larger, as another program could write it.
            std::ofstream(entry, std::ios::app) << "\n";
            EXPECT_EQ(read(c.web), "") << c.what << ": read one byte above the bound";
        }
        fs::remove(entry);
    }
}

// What is read, written or deleted in a shortcut's folder goes through the
// folder as it was opened and judged: the folder swapped for a link to
// another one right after the judgement (the hook stands where a race would
// strike) leads nothing there.
TEST(MShell, ShortcutsGoToTheFolderJudgedNotToALinkSwappedInAfterward)
{
    test::SandboxDir dir;
    const fs::path menu = dir.Path() / "menu";
    const fs::path moved = dir.Path() / "moved"; // where the folder judged goes
    const fs::path other = dir.Path() / "other"; // where the link leads
    for (const char* program : {"tool", "other tool"}) {
        MakeFile(dir.Path() / program, "#!/bin/sh\n");
        fs::permissions(dir.Path() / program, fs::perms::owner_all);
    }
    const std::string shortcut = "[InternetShortcut]\nURL=https://example.invalid/\n";
    struct Case {
        const char* what;
        std::function<MString()> act; // what it returns is what was read
        const char* file; // in the folder judged, after the act
        bool exists;
        std::string read;
    };
    const Case cases[] = {
        {"a program entry written",
         [&] {
             MFile::CreateShortcut("", "", dir["tool"], dir["menu/New"]);
             return MString();
         },
         "New.desktop", true, ""},
        {"a web entry written",
         [&] {
             MFile::CreateShortcut("", "", "https://example.invalid/", dir["menu/Site"]);
             return MString();
         },
         "Site.desktop", true, ""},
        {"an entry deleted",
         [&] {
             MFile::DeleteShortcut(dir["menu/Tool"]);
             return MString();
         },
         "Tool.desktop", false, ""},
        {"an internet shortcut deleted",
         [&] {
             MFile::DeleteWebLinkFile(dir["menu/Site"]);
             return MString();
         },
         "Site.url", false, ""},
        {"an entry read", [&] { return MFile::GetShortcutProgram(dir["menu/Tool"]); }, "Tool.desktop", true,
         dir["tool"].ToUTF8()},
        {"an empty folder removed",
         [&] {
             MFile::RemoveShortcutFolder(dir["menu/Folder"]);
             return MString();
         },
         "Folder", false, ""},
    };
    struct HookScope {
        ~HookScope() { MSetShortcutFolderHookForTesting(nullptr); }
    };
    for (const Case& c : cases) {
        for (const fs::path& folder : {menu, moved, other})
            fs::remove_all(folder);
        fs::create_directories(menu);
        fs::create_directories(other);
        MFile::CreateShortcut("", "", dir["tool"], dir["menu/Tool"]);
        MFile::CreateShortcut("", "", dir["other tool"], dir["other/Tool"]);
        MakeFile(menu / "Site.url", shortcut);
        MakeFile(other / "Site.url", shortcut);
        fs::create_directory(menu / "Folder");
        fs::create_directory(other / "Folder");
        const auto untouched = test::Snapshot(other);
        MString read;
        {
            HookScope scope;
            MSetShortcutFolderHookForTesting([&] {
                fs::rename(menu, moved);
                fs::create_directory_symlink(other, menu);
                // Another user's link where the system lets it be given away.
                (void)!lchown(menu.c_str(), 65534, 65534);
            });
            EXPECT_EQ(MessageOf([&] { read = c.act(); }), "") << c.what;
        }
        EXPECT_TRUE(fs::is_symlink(menu)) << c.what << ": the folder was swapped";
        EXPECT_EQ(fs::exists(fs::symlink_status(moved / c.file)), c.exists) << c.what;
        EXPECT_EQ(read.ToUTF8(), c.read) << c.what;
        EXPECT_EQ(test::Snapshot(other), untouched) << c.what << ": nothing changed behind the link";
    }
}
