#include "setup/install/MShortcuts.h"

#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MShell.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/script/MPathMacros.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

void Parse(MXMLItem& root, const std::string& xml)
{
    MMemoryStream stream(xml.data(), int32_t(xml.size()));
    root.LoadFromStream(stream);
}

// A link in the start menu, one on the desktop and one in a folder of its own.
const char* const EveryPlace = R"(<install>
    <shortcut name="Top" destination="{destination}/bin/program"/>
    <shortcut name="Desk" destination="{destination}/bin/program" desktop="1"/>
    <shortcutdirectory name="Product">
        <shortcut name="Program" destination="{destination}/bin/program"/>
    </shortcutdirectory>
</install>)";

class Shortcuts : public testing::Test {
protected:
    void SetUp() override
    {
        root = SandboxRoot() / "shortcuts" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        menu = root / "menu";
        desktop = root / "desktop";
        main = root / "product";
        fs::create_directories(menu);
        fs::create_directories(desktop);
        PlacePrograms(main);
        macros = MacrosOf(main);
    }
    static void PlacePrograms(const fs::path& mainPath)
    {
        for (const fs::path& program : {mainPath / "setup.exe", mainPath / "bin/program"}) {
            WriteBytes(program, "#!/bin/sh\n");
            fs::permissions(program, fs::perms(0755));
        }
    }
    // The files of an installation in the main path that its links start,
    // its data folder beside it: two programs and a document.
    static void Place(const fs::path& mainPath)
    {
        PlacePrograms(mainPath);
        WriteBytes(DataFolder(mainPath) / "readme.txt", "read me");
    }
    static fs::path DataFolder(const fs::path& mainPath) { return mainPath.string() + " data"; }
    static MPathMacros MacrosOf(const fs::path& mainPath)
    {
        MPathMacros installation;
        installation.Add("destination", MString::FromUTF8(mainPath.string()));
        installation.Add("shared", MString::FromUTF8(DataFolder(mainPath).string()));
        return installation;
    }
    void Create(MXMLItem& script, const fs::path& mainPath = {})
    {
        const fs::path made = mainPath.empty() ? main : mainPath;
        MShortcuts::CreateShortcuts(MString::FromUTF8(menu.string()), MString::FromUTF8(desktop.string()),
                                    script, mainPath.empty() ? macros : MacrosOf(made),
                                    MString::FromUTF8(made.string()),
                                    [this](const MString& line) { logged.push_back(line.ToUTF8()); });
    }
    // As the uninstaller of the installation in the main path does it: in
    // that folder, with that installation's macros.
    void Remove(MXMLItem& script, const fs::path& mainPath = {}, bool anotherInstallation = false)
    {
        const fs::path removed = mainPath.empty() ? main : mainPath;
        const fs::path current = fs::current_path();
        fs::create_directories(removed);
        fs::current_path(removed);
        MShortcuts::RemoveShortcuts(MString::FromUTF8(menu.string()), MString::FromUTF8(desktop.string()),
                                    script, mainPath.empty() ? macros : MacrosOf(removed),
                                    MString::FromUTF8(removed.string()), anotherInstallation);
        fs::current_path(current);
    }

    fs::path root, menu, desktop, main;
    MPathMacros macros; // the installation's in the fixture's main path
    std::vector<std::string> logged; // the lines for the install log
};

TEST_F(Shortcuts, CreatesLinksFoldersAndDesktopEntries)
{
    MXMLItem script;
    Parse(script, R"(<install>
        <shortcut name="Top" destination="{destination}/bin/program"/>
        <shortcut name="Missing" destination="{destination}/bin/none"/>
        <shortcutdirectory name="Product">
            <shortcut name="Program" destination="{destination}/bin/program" arguments="--start now">Runs it</shortcut>
            <shortcut name="Web" destination="https://www.example.invalid/product"/>
            <shortcut name="Readme" destination="{shared}/readme.txt" arguments="--not-for-a-document"/>
            <shortcut name="Uninstall" preset="uninstall"/>
            <shortcut name="Update" preset="Update"/>
            <shortcut name="Odd" preset="other"/>
            <shortcutdirectory name="Nested">
                <shortcut name="On the desktop" destination="{destination}/bin/program" desktop="1"/>
            </shortcutdirectory>
        </shortcutdirectory>
    </install>)");
    Place(main);
    Create(script);

    struct Case {
        fs::path entry;
        bool exists;
        std::string contains;
    };
    const Case cases[] = {
        {menu / "Top.desktop", true, "Exec=" + (main / "bin/program").string() + "\n"},
        {menu / "Missing.desktop", false, ""},
        {menu / "Product/Program.desktop", true, "Comment=Runs it"},
        {menu / "Product/Web.desktop", true, "URL=https://www.example.invalid/product"},
        // A document is opened, not run: by the desktop's opener, without the arguments.
        {menu / "Product/Readme.desktop", true,
         "Type=Application\nName=Readme\nComment=" + (DataFolder(main) / "readme.txt").string()
             + "\nExec=xdg-open \"" + (DataFolder(main) / "readme.txt").string() + "\"\n"},
        {menu / "Product/Uninstall.desktop", true, "setup.exe uninstall"},
        {menu / "Product/Update.desktop", true, "setup.exe Update"},
        {menu / "Product/Odd.desktop", false, ""}, // an empty target makes no working link
        {desktop / "On the desktop.desktop", true, "Exec="},
        {menu / "Product/Nested/On the desktop.desktop", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(c.entry), c.exists) << c.entry;
        if (!c.exists)
            continue;
        EXPECT_NE(ReadBytes(c.entry).find(c.contains), std::string::npos)
            << c.entry << ": " << ReadBytes(c.entry);
        EXPECT_EQ(ValidateDesktopEntry(c.entry), "") << c.entry;
    }
    EXPECT_TRUE(fs::is_directory(menu / "Product/Nested"))
        << "the folder is made even when its link is elsewhere";

    // Removal: the folder holding a foreign file stays, the others go.
    WriteBytes(menu / "Product/foreign.txt", "not ours");
    Remove(script);
    EXPECT_FALSE(fs::exists(menu / "Top.desktop"));
    EXPECT_FALSE(fs::exists(desktop / "On the desktop.desktop"));
    EXPECT_FALSE(fs::exists(menu / "Product/Nested"));
    EXPECT_FALSE(fs::exists(menu / "Product/Program.desktop"));
    EXPECT_FALSE(fs::exists(menu / "Product/Readme.desktop"));
    EXPECT_TRUE(fs::exists(menu / "Product/foreign.txt"));
}

// A link is removed while it starts what its installation made it start,
// wherever that lies (in another folder of the installation as well), even
// once the files are gone; a document's link starts the document it opens. A
// copy of the product in another folder made the same links: the removal of
// one installation leaves the links that start the other's programs, and the
// web link while the other holds the product's uninstall entry. A link
// rewritten to start something else stays, and so does what the installation
// did not write at the link's place: a symbolic link to an entry elsewhere
// (even one that starts the same), or an entry of the other kind. An older
// installation wrote a web link as an internet-shortcut file (".url"): beside
// the web link it goes with the entry, by the web link's rule; the user's
// ".url" at a program link's place, or a symbolic link by that name, stays.
TEST_F(Shortcuts, TheRemovalTakesTheLinksThatStartWhatItsInstallationGaveThem)
{
    const char* const links = R"(<install>
        <shortcutdirectory name="Product">
            <shortcut name="Program" destination="{destination}/bin/program"/>
            <shortcut name="Uninstall" preset="uninstall"/>
            <shortcut name="Web" destination="https://www.example.invalid/product"/>
            <shortcut name="Readme" destination="{shared}/readme.txt"/>
        </shortcutdirectory>
        <shortcut name="Desk" destination="{destination}/bin/program" desktop="1"/>
    </install>)";
    const fs::path product = menu / "Product";
    const fs::path elsewhere = root / "elsewhere";
    const fs::path keptAway = root / "kept away"; // where a user keeps entries that links lead to
    const fs::path program = product / "Program.desktop";
    const fs::path readme = product / "Readme.desktop";
    const fs::path web = product / "Web.desktop";
    const fs::path webLinkFile = product / "Web.url";
    const std::string internetShortcut = "[InternetShortcut]\nURL=https://www.example.invalid/product\n";
    const std::vector<fs::path> every
        = {program, product / "Uninstall.desktop", web, readme, desktop / "Desk.desktop"};
    const auto starting = [](const std::string& exec) {
        return "[Desktop Entry]\nType=Application\nName=Program\nExec=" + exec + "\n";
    };
    struct Case {
        const char* label;
        fs::path madeBy; // the main path of the installation that made the links
        fs::path removedFrom; // the main path of the installation removed
        bool anotherInstallation;
        fs::path edited; // the file at a link's place that the user changed or placed, or empty
        std::string entry; // its new text; empty: a symbolic link in its place to a file kept away
        std::vector<fs::path> left;
    };
    const Case cases[] = {
        {"its own installation", main, main, false, {}, "", {}},
        {"an installation in another folder, the entry this one's",
         main,
         elsewhere,
         false,
         {},
         "",
         {program, product / "Uninstall.desktop", readme, desktop / "Desk.desktop"}},
        {"an installation in another folder, the entry another's", main, elsewhere, true, {}, "", every},
        {"a folder whose name begins like the main path", main, main.string() + " 2", true, {}, "", every},
        {"a main path that the links' folder name begins with",
         main.string() + " 2",
         main,
         true,
         {},
         "",
         every},
        {"Program rewritten to another copy's program",
         main,
         main,
         false,
         program,
         starting("\"" + (elsewhere / "bin/program").string() + "\""),
         {program}},
        {"Program rewritten to a bare command",
         main,
         main,
         false,
         program,
         starting("env TARNWICK=1 program"),
         {program}},
        {"Program rewritten to a relative path",
         main,
         main,
         false,
         program,
         starting("bin/program"),
         {program}},
        {"Program rewritten to a path through \"..\"",
         main,
         main,
         false,
         program,
         starting("\"" + main.string() + "/../elsewhere/bin/program\""),
         {program}},
        {"Readme rewritten to open another copy's document",
         main,
         main,
         false,
         readme,
         starting("xdg-open \"" + (DataFolder(elsewhere) / "readme.txt").string() + "\""),
         {readme}},
        {"Program rewritten as a web link",
         main,
         main,
         false,
         program,
         "[Desktop Entry]\nType=Link\nName=Program\nURL=https://www.example.invalid/product\n",
         {program}},
        {"Program a symbolic link to the entry kept away", main, main, false, program, "", {program}},
        {"Web a symbolic link to the entry kept away", main, main, false, web, "", {web}},
        {"Web with an older installation's internet shortcut",
         main,
         main,
         false,
         webLinkFile,
         internetShortcut,
         {}},
        {"Web with an older installation's internet shortcut, the entry another's",
         main,
         elsewhere,
         true,
         webLinkFile,
         internetShortcut,
         {program, product / "Uninstall.desktop", web, webLinkFile, readme, desktop / "Desk.desktop"}},
        {"Web with a symbolic link named as its internet shortcut",
         main,
         main,
         false,
         webLinkFile,
         "",
         {webLinkFile}},
        {"the user's internet shortcut at Program's place",
         main,
         main,
         false,
         product / "Program.url",
         internetShortcut,
         {product / "Program.url"}},
        {"a main path with characters escaped in the entry",
         root / "a \"`$\\ b",
         root / "a \"`$\\ b",
         false,
         {},
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Place(c.madeBy);
        Place(elsewhere);
        MXMLItem script;
        Parse(script, links);
        Create(script, c.madeBy);
        for (const fs::path& link : every)
            ASSERT_TRUE(fs::exists(link)) << link;
        const fs::path kept = keptAway / c.edited.filename();
        if (!c.edited.empty() && !c.entry.empty()) {
            WriteBytes(c.edited, c.entry);
        } else if (!c.edited.empty()) {
            // The entry moves away; where the installation wrote none, the user keeps a file there.
            fs::create_directories(keptAway);
            if (fs::exists(c.edited))
                fs::rename(c.edited, kept);
            else
                WriteBytes(kept, internetShortcut);
            fs::create_symlink(kept, c.edited);
        }
        const std::string keptText = fs::exists(kept) ? ReadBytes(kept) : "";
        // The uninstaller removes the files before the links.
        fs::remove_all(c.removedFrom / "bin");
        fs::remove_all(DataFolder(c.removedFrom));
        Remove(script, c.removedFrom, c.anotherInstallation);
        std::vector<fs::path> left;
        for (const fs::path& folder : {product, desktop})
            if (fs::exists(folder))
                for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                    left.push_back(entry.path());
        std::sort(left.begin(), left.end());
        std::vector<fs::path> expected = c.left;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected);
        if (!c.edited.empty() && c.entry.empty()) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept))) << "the file kept away stays";
            EXPECT_EQ(ReadBytes(kept), keptText) << "the file kept away stays as it was";
        }
        fs::remove_all(product);
        fs::remove_all(desktop);
        fs::remove_all(keptAway);
        fs::create_directories(desktop);
    }
}

// An internet-shortcut file far above what a shortcut holds (sparse, so it
// takes no room) beside a web link is none of the installation's: it stays,
// and the removal goes on to the web link and the other links. It runs in a
// child with little more address space than it holds, where reading the file
// whole would fail.
TEST_F(Shortcuts, TheRemovalGoesOnPastAnInternetShortcutFileAboveTheBound)
{
    MXMLItem script;
    Parse(script, R"(<install>
        <shortcut name="Web" destination="https://www.example.invalid/product"/>
        <shortcut name="Top" destination="{destination}/bin/program"/>
    </install>)");
    Create(script);
    const fs::path webLinkFile = menu / "Web.url";
    const off_t size = off_t(4) << 30;
    WriteBytes(webLinkFile, "[InternetShortcut]\nURL=https://www.example.invalid/product\n");
    ASSERT_EQ(truncate(webLinkFile.c_str(), size), 0);
    const int code = InChild([&] {
        if (!LimitAddressSpace(size_t(64) << 20))
            _exit(10);
        Remove(script);
    });
    EXPECT_EQ(code, 0) << "1: an error or out of memory, 10: no limit, 134: aborted";
    std::error_code missing;
    EXPECT_EQ(fs::file_size(webLinkFile, missing), uintmax_t(size)) << "the file stays";
    EXPECT_EQ(NamesIn(menu), std::vector<std::string> {"Web.url"}) << "the links went";
}

TEST_F(Shortcuts, AScriptWithoutShortcutsChangesNothing)
{
    MXMLItem script;
    Parse(script, "<install><files name=\"x\"/></install>");
    Create(script);
    Remove(script);
    EXPECT_TRUE(fs::is_empty(menu));
    EXPECT_TRUE(fs::is_empty(desktop));
}

TEST_F(Shortcuts, NamesThatLeaveTheirFolderAreRefused)
{
    const char* hostile[] = {"..", "../x", "/abs", "a/../../b", "a\\..\\b"};
    for (const char* name : hostile) {
        for (const char* pattern :
             {R"(<install><shortcut name="%s" destination="{destination}/bin/program"/></install>)",
              R"(<install><shortcutdirectory name="%s"/></install>)"}) {
            char xml[256];
            std::snprintf(xml, sizeof xml, pattern, name);
            MXMLItem script;
            Parse(script, xml);
            uint32_t code = 0;
            ExceptionMessage([&] { Create(script); }, &code);
            EXPECT_EQ(code, 2u) << xml;
        }
    }
    EXPECT_TRUE(fs::is_empty(menu));
    EXPECT_EQ(NamesIn(root), (std::vector<std::string> {"desktop", "menu", "product"}));
}

// U+10FE2E and U+10FE2F would be "." and "/" if they reached the system as single bytes: a
// name spelled in them (here in a script written in UTF-16) passes the check as one plain name,
// and so it must be one on the disk.
TEST_F(Shortcuts, NamesInCharactersThatLookLikeDotsAndSlashesStayInTheirFolder)
{
    const std::u16string body = u"<install><shortcut name=\"\U0010FE2E\U0010FE2E\U0010FE2Fx\""
                                u" destination=\"{destination}/bin/program\"/>"
                                u"<shortcutdirectory name=\"\U0010FE2E\U0010FE2E\U0010FE2Fd\">"
                                u"<shortcut name=\"In\" destination=\"{destination}/bin/program\"/>"
                                u"</shortcutdirectory></install>";
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";
    for (const char16_t unit : body) {
        xml.push_back(char(unit & 0xFF));
        xml.push_back(char(unit >> 8));
    }
    MXMLItem script;
    Parse(script, xml);
    Create(script);
    const std::string up = "\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAF"; // as UTF-8
    EXPECT_EQ(NamesIn(root), (std::vector<std::string> {"desktop", "menu", "product"}));
    EXPECT_EQ(NamesIn(menu), (std::vector<std::string> {up + "d", up + "x.desktop"}));
    EXPECT_TRUE(fs::is_regular_file(menu / (up + "d") / "In.desktop"));
    Remove(script);
    EXPECT_TRUE(fs::is_empty(menu));
}

TEST_F(Shortcuts, MissingRequiredAttributesStopTheWalk)
{
    for (const char* xml :
         {R"(<install><shortcut destination="{destination}/bin/program"/></install>)",
          R"(<install><shortcut name="x"/></install>)", R"(<install><shortcutdirectory/></install>)"}) {
        MXMLItem script;
        Parse(script, xml);
        EXPECT_NE(ExceptionMessage([&] { Create(script); }).find("Could not find required attribute"),
                  std::string::npos)
            << xml;
    }
}

// A link whose entry cannot be written fails the walk with its reason, as
// any file of the installation that cannot be written: a folder in the way
// of its entry, or a target at a longer path than the system takes (which is
// not a missing target). A missing target (or one below a file) makes no
// link, without a word; a desktop that is no folder, which is never made,
// takes no link, and the log says why.
TEST_F(Shortcuts, ALinkThatCannotBeWrittenFailsTheWalk)
{
    const std::string deep = main.string() + "/" + std::string(4096 - main.string().size(), 'd') + "/program";
    struct Case {
        const char* label;
        std::string shortcut;
        std::function<void()> plant;
        std::string error; // the start of the message, or "no exception"
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"a folder in the way of the entry",
         R"(<shortcut name="Top" destination="{destination}/bin/program"/>)",
         [&] { fs::create_directories(menu / "Top.desktop"); },
         "Could not create file link at \"" + (menu / "Top.desktop").string() + "\" to \""
             + (main / "bin/program").string() + "\". ",
         {}},
        {"a target at a longer path than the system takes",
         "<shortcut name=\"Deep\" destination=\"" + deep + "\"/>",
         [] {},
         "Could not resolve path " + deep + ".",
         {}},
        {"a missing target",
         R"(<shortcut name="Gone" destination="{destination}/bin/gone"/>)",
         [] {},
         "no exception",
         {}},
        {"a target below a file",
         R"(<shortcut name="Under" destination="{destination}/bin/program/under"/>)",
         [] {},
         "no exception",
         {}},
        {"a desktop that is a link to nothing",
         R"(<shortcut name="Desk" destination="{destination}/bin/program" desktop="1"/>)",
         [&] {
             fs::remove_all(desktop);
             fs::create_directory_symlink(root / "nonexistent/Desk", desktop);
         },
         "no exception",
         {"Not creating link " + (desktop / "Desk").string() + ": There is no desktop folder \""
          + desktop.string() + "\"."}},
        {"a desktop that is a file",
         R"(<shortcut name="Desk" destination="{destination}/bin/program" desktop="1"/>)",
         [&] {
             fs::remove_all(desktop);
             WriteBytes(desktop, "not a folder");
         },
         "no exception",
         {"Not creating link " + (desktop / "Desk").string() + ": There is no desktop folder \""
          + desktop.string() + "\"."}},
        {"a missing desktop",
         R"(<shortcut name="Desk" destination="{destination}/bin/program" desktop="1"/>)",
         [&] { fs::remove_all(desktop); },
         "no exception",
         {"Not creating link " + (desktop / "Desk").string() + ": There is no desktop folder \""
          + desktop.string() + "\"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(menu);
        fs::create_directories(menu);
        fs::remove_all(desktop);
        fs::create_directories(desktop);
        c.plant();
        logged.clear();
        MXMLItem script;
        Parse(script, "<install>" + c.shortcut + "</install>");
        const std::string error = ExceptionMessage([&] { Create(script); });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(logged, c.logged);
        EXPECT_FALSE(fs::is_regular_file(menu / "Top.desktop"));
        EXPECT_EQ(NamesIn(menu),
                  c.error.rfind("Could not create", 0) == 0 ? std::vector<std::string> {"Top.desktop"}
                                                            : std::vector<std::string> {});
    }
    EXPECT_FALSE(fs::exists(desktop));
}

TEST_F(Shortcuts, LinksPlantedAtEntriesOrFoldersAreNeverWrittenThrough)
{
    const fs::path outside = root / "outside";
    WriteBytes(outside / "secret", "root only");
    fs::permissions(outside / "secret", fs::perms(0600));
    MXMLItem script;
    Parse(script, R"(<install>
        <shortcut name="Top" destination="{destination}/bin/program"/>
        <shortcut name="Web" destination="https://www.example.invalid/product"/>
        <shortcut name="Desk" destination="{destination}/bin/program" desktop="1"/>
        <shortcutdirectory name="Product">
            <shortcut name="Program" destination="{destination}/bin/program"/>
            <shortcut name="Site" destination="https://www.example.invalid/product"/>
        </shortcutdirectory>
    </install>)");
    const mode_t saved = umask(0);
    struct Case {
        const char* label;
        fs::path planted; // a link to the outside file or folder
        fs::path to;
        fs::path entry; // the entry that must be a regular file of mode 0644, or empty
        bool refused; // another user's link: the walk stops with the destinations' refusal
    };
    const Case cases[] = {
        {"a link at a desktop entry", desktop / "Desk.desktop", outside / "secret", desktop / "Desk.desktop",
         false},
        {"a link at a web entry", menu / "Web.desktop", outside / "secret", menu / "Web.desktop", false},
        {"another user's link as a shortcut folder", menu / "Product", outside, fs::path(), true},
    };
    for (const Case& c : cases) {
        fs::remove_all(menu);
        fs::create_directories(menu);
        fs::permissions(menu, fs::perms(0755)); // not left open to others by the umask
        fs::remove(c.planted);
        fs::create_symlink(c.to, c.planted);
        if (c.refused && lchown(c.planted.c_str(), 65534, 65534) != 0) {
            umask(saved);
            GTEST_SKIP() << "links are given to another user by the administrator only";
        }
        EXPECT_EQ(ExceptionMessage([&] { Create(script); }),
                  c.refused ? "The destination folder \"" + c.planted.string()
                          + "\" is reached through another user's link."
                            : "no exception")
            << c.label;
        EXPECT_EQ(ReadBytes(outside / "secret"), "root only") << c.label;
        EXPECT_EQ(NamesIn(outside), std::vector<std::string> {"secret"}) << c.label;
        EXPECT_EQ(fs::status(outside / "secret").permissions(), fs::perms(0600)) << c.label;
        if (!c.entry.empty()) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.entry))) << c.label;
            EXPECT_EQ(fs::status(c.entry).permissions(), fs::perms(0644)) << c.label;
        }
        fs::remove(c.planted);
    }
    umask(saved);

    // Removing through a shortcut folder that became another user's link deletes nothing outside.
    WriteBytes(outside / "Program.desktop", "someone else's entry");
    WriteBytes(outside / "Site.url", "someone else's internet shortcut");
    fs::remove_all(menu / "Product");
    fs::create_directory_symlink(outside, menu / "Product");
    if (lchown((menu / "Product").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "links are given to another user by the administrator only";
    Remove(script);
    EXPECT_EQ(ReadBytes(outside / "Program.desktop"), "someone else's entry");
    EXPECT_EQ(ReadBytes(outside / "Site.url"), "someone else's internet shortcut");
}

// Every shortcut folder follows the destinations' rule: one that is reached
// through another user's link, belongs to another user or that others may
// write stops the walk before anything is made or written there (with or
// without a shortcut folder in the script); a desktop refused so takes no
// link, and the log says why.
TEST_F(Shortcuts, FoldersOfOtherUsersOrBehindTheirLinksAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's folders are made as the administrator";
    const fs::path elsewhere = root / "elsewhere";
    MXMLItem withFolder;
    Parse(withFolder, EveryPlace);
    MXMLItem topLevelOnly;
    Parse(topLevelOnly, R"(<install>
        <shortcut name="Top" destination="{destination}/bin/program"/>
        <shortcut name="Desk" destination="{destination}/bin/program" desktop="1"/>
    </install>)");
    // Another user's link or folder at a place of the walk.
    const auto theirLink = [&](const fs::path& at) {
        fs::remove_all(at);
        fs::create_directory_symlink(elsewhere, at);
        ASSERT_EQ(lchown(at.c_str(), 65534, 65534), 0);
    };
    const auto theirFolder = [&](const fs::path& at) {
        fs::create_directories(at);
        ASSERT_EQ(chown(at.c_str(), 65534, 65534), 0);
    };
    const auto openFolder = [&](const fs::path& at) {
        fs::create_directories(at);
        fs::permissions(at, fs::perms(0777));
    };
    const std::string theirs = "\" belongs to another user.";
    const std::string behindTheirLink = "\" is reached through another user's link.";
    struct Case {
        const char* label;
        std::function<void()> plant;
        fs::path refused; // the folder named by the refusal, or empty
        std::string reason;
    };
    const Case cases[] = {
        {"another user's link as the start menu", [&] { theirLink(menu); }, menu, behindTheirLink},
        {"a start menu of another user", [&] { theirFolder(menu); }, menu, theirs},
        {"a start menu others may write", [&] { openFolder(menu); }, menu,
         "\" may be written by other users."},
        {"a shortcut folder of another user", [&] { theirFolder(menu / "Product"); }, menu / "Product",
         theirs},
        {"another user's link at the desktop", [&] { theirLink(desktop); }, fs::path(), ""},
    };
    for (MXMLItem* script : {&withFolder, &topLevelOnly}) {
        const bool folderToo = script == &withFolder;
        for (const Case& c : cases) {
            if (!folderToo && c.refused == menu / "Product")
                continue;
            SCOPED_TRACE(std::string(c.label) + (folderToo ? "" : ", top-level shortcuts only"));
            fs::remove_all(menu);
            fs::remove_all(desktop);
            fs::remove_all(elsewhere);
            fs::create_directories(elsewhere);
            fs::create_directories(desktop);
            c.plant();
            logged.clear();
            EXPECT_EQ(ExceptionMessage([&] { Create(*script); }),
                      c.refused.empty() ? std::string("no exception")
                                        : "The destination folder \"" + c.refused.string() + c.reason);
            EXPECT_EQ(logged,
                      c.refused.empty()
                          ? std::vector<std::string> {"Not creating link " + (desktop / "Desk").string()
                                                      + ": The destination folder \"" + desktop.string()
                                                      + behindTheirLink}
                          : std::vector<std::string> {});
            EXPECT_TRUE(fs::is_empty(elsewhere));
            if (!c.refused.empty()) {
                EXPECT_FALSE(fs::exists(menu / "Product/Program.desktop"));
            } else if (folderToo) {
                EXPECT_TRUE(fs::exists(menu / "Product/Program.desktop"));
            }
            // The removal deletes nothing there either, nor the refused
            // folder itself (another user's shortcut folder, empty as it is).
            WriteBytes(elsewhere / "Desk.desktop", "someone else's");
            WriteBytes(elsewhere / "Top.desktop", "someone else's");
            Remove(*script);
            EXPECT_EQ(ReadBytes(elsewhere / "Desk.desktop"), "someone else's");
            EXPECT_EQ(ReadBytes(elsewhere / "Top.desktop"), "someone else's");
            if (!c.refused.empty()) {
                EXPECT_TRUE(fs::exists(fs::symlink_status(c.refused)));
            }
        }
    }
}

// An emptied shortcut folder is removed by its name in the start menu as that
// was opened and judged: the start menu exchanged for a link right after the
// judgement (the hook stands where a race would strike) leads the removal
// nowhere, and the folder of that name behind the link stays.
TEST_F(Shortcuts, AnEmptiedFolderGoesFromTheMenuJudgedNotThroughALinkSwappedInAfterward)
{
    MXMLItem script;
    Parse(script, R"(<install><shortcutdirectory name="Product"/></install>)");
    const fs::path moved = root / "moved"; // where the start menu judged goes
    const fs::path other = root / "other"; // where the link leads
    fs::create_directories(menu / "Product");
    fs::create_directories(other / "Product");
    int fired = 0;
    struct HookScope {
        ~HookScope() { MSetShortcutFolderHookForTesting(nullptr); }
    } scope;
    MSetShortcutFolderHookForTesting([&] {
        if (fired++ > 0)
            return;
        fs::rename(menu, moved);
        fs::create_directory_symlink(other, menu);
        // Another user's link where the system lets it be given away.
        (void)!lchown(menu.c_str(), 65534, 65534);
    });
    Remove(script);
    EXPECT_EQ(fired, 1) << "the start menu was exchanged once it had been judged";
    EXPECT_TRUE(fs::is_symlink(menu));
    EXPECT_FALSE(fs::exists(moved / "Product")) << "the emptied folder goes from the menu judged";
    EXPECT_TRUE(fs::is_directory(other / "Product")) << "nothing goes behind the link";
}

// Folders the user keeps elsewhere behind links of their own (the start menu,
// the desktop) take the shortcuts through those links, and give them back.
TEST_F(Shortcuts, TheUsersOwnLinksAreFollowed)
{
    MXMLItem script;
    Parse(script, EveryPlace);
    const fs::path keptMenu = root / "kept/menu";
    const fs::path keptDesktop = root / "kept/desktop";
    fs::remove_all(menu);
    fs::remove_all(desktop);
    fs::create_directories(keptMenu);
    fs::create_directories(keptDesktop);
    fs::create_directory_symlink(keptMenu, menu);
    fs::create_directory_symlink(keptDesktop, desktop);
    EXPECT_EQ(ExceptionMessage([&] { Create(script); }), "no exception");
    EXPECT_TRUE(fs::is_regular_file(keptMenu / "Top.desktop"));
    EXPECT_TRUE(fs::is_regular_file(keptMenu / "Product/Program.desktop"));
    EXPECT_TRUE(fs::is_regular_file(keptDesktop / "Desk.desktop"));
    Remove(script);
    EXPECT_TRUE(fs::is_empty(keptMenu));
    EXPECT_TRUE(fs::is_empty(keptDesktop));
    EXPECT_TRUE(fs::is_symlink(menu));
    EXPECT_TRUE(fs::is_symlink(desktop));
}

TEST_F(Shortcuts, AMissingStartMenuFolderIsMadeForTopLevelShortcuts)
{
    fs::remove_all(menu);
    MXMLItem script;
    Parse(script, R"(<install><shortcut name="Top" destination="{destination}/bin/program"/></install>)");
    Create(script);
    EXPECT_TRUE(fs::is_regular_file(menu / "Top.desktop"));
}

} // namespace
