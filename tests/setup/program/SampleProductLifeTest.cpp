// The sample product through the installer program over its life:
// installations over earlier ones, failed runs and refused removals, and
// what another user could have written or linked.
#include "foundation/crypto/MSignature.h"
#include "platform/Directory.h"
#include "tests/setup/program/SetupProgramFixture.h"
#include "tests/support/Refusals.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutFonts.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

// A program folder that the user made beforehand, writable by the user's own
// group (as under umask 002 on a system of private groups): the sample is
// installed, updated, installed again and uninstalled, each run ending with 0.
// The runs have a user database of their own, where the runner is root and
// root's group holds root alone; where no such database can be made, the
// machine's own files must show the runner's group holding the runner alone
// (no other user has it as primary group, and it lists nobody else).
bool RunnersGroupIsTheRunnersAlone()
{
    const auto fieldsOf = [](const std::string& line) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, ':');)
            fields.push_back(field);
        return fields;
    };
    const std::string group = std::to_string(getegid());
    std::string runner;
    std::stringstream users(ReadBytes("/etc/passwd"));
    for (std::string line; std::getline(users, line);) {
        const std::vector<std::string> user = fieldsOf(line);
        if (user.size() < 4)
            continue;
        if (user[2] == std::to_string(geteuid()))
            runner = user[0];
        else if (user[3] == group)
            return false;
    }
    std::stringstream groups(ReadBytes("/etc/group"));
    for (std::string line; std::getline(groups, line);) {
        const std::vector<std::string> entry = fieldsOf(line + ":");
        if (entry.size() < 3 || entry[2] != group)
            continue;
        std::stringstream listed(entry.size() > 3 ? entry[3] : "");
        for (std::string name; std::getline(listed, name, ',');)
            if (name != runner)
                return false;
        return !runner.empty();
    }
    return false;
}

TEST_F(SetupProgram, AProgramFolderInTheOwnersOwnGroupInstallsUpdatesAndUninstalls)
{
    std::string users;
    if (geteuid() == 0 && getegid() == 0 && PrivateMountsPossible() && fs::exists("/etc/nsswitch.conf"))
        users = WithUserDatabase(dir / "users", "", "");
    else if (!RunnersGroupIsTheRunnersAlone())
        GTEST_SKIP() << "the runner's group, as /etc/passwd and /etc/group give it, holds other users here";
    const fs::path main = MainPath(root);
    fs::create_directories(main);
    fs::permissions(main, fs::perms(0775));
    const fs::path answers = Repository / "data" / "sample" / "answers.txt";
    const std::string installer = users + Quoted(SampleBuild / "tarnwick-sample-setup");
    const std::string script = users + SampleRunInstallerScript();
    const Outcome install = Spawn(installer, root, answers);
    ASSERT_EQ(install.code, 0) << install.output;
    const Outcome update = Spawn(script + " update " + Quoted(root), root, dir / "unused");
    EXPECT_EQ(update.code, 0) << update.output;
    EXPECT_TRUE(fs::exists(main / "changes.txt"));
    const Outcome again = Spawn(installer, root, answers);
    EXPECT_EQ(again.code, 0) << again.output;
    const Outcome uninstall = Spawn(script + " uninstall " + Quoted(root), root, dir / "unused");
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_FALSE(fs::exists(main));
}

// The README's install and update, then the sample installed again with its
// answers (the same version over the update), then the uninstallation: the
// update's files are removed as well, and nothing is reported as left behind.
TEST_F(SetupProgram, AnInstallationOverAnUpdatedOneLeavesNothingToTheUninstallation)
{
    const std::string script = SampleRunInstallerScript();
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path main = MainPath(sandbox);
    const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(update.code, 0) << update.output;
    ASSERT_TRUE(fs::exists(main / "changes.txt"));

    const Outcome again = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), sandbox,
                                Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"),
              ReadBytes(Sources / "program" / "tarnwick-sample"));

    const Outcome uninstall = Spawn(script + " uninstall " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_FALSE(fs::exists(main));
    EXPECT_FALSE(fs::exists(sandbox / "var" / "lib" / "Tarnwick" / "Sample" / "text"));
    fs::remove_all(sandbox);
}

// The sample installed "full", then again into the same folder "quick",
// which leaves the documentation and so the shared folder out, then the
// uninstallation: the documentation's copy in the shared folder goes as well.
TEST_F(SetupProgram, AQuickInstallationOverAFullOneLeavesNothingToTheUninstallation)
{
    const std::string installer = Quoted(SampleBuild / "tarnwick-sample-setup");
    const fs::path text = root / "var" / "lib" / "Tarnwick" / "Sample" / "text";
    const Outcome full = Spawn(installer, root, Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(full.code, 0) << full.output;
    ASSERT_TRUE(fs::exists(text / "guide" / "advanced" / "options.txt"));

    const Outcome quick = Spawn(installer, root,
                                Answers("MSetupWindow click Next\nMSetupWindow click Next\n"
                                        "MSetupWindow click licenceagree\nMSetupWindow click Next\n"
                                        "MSetupWindow click quick\nMSetupWindow click Next\n"
                                        "MSetupWindow click Next\nMSetupWindow click Exit\n"));
    ASSERT_EQ(quick.code, 0) << quick.output;

    const Outcome uninstall = Spawn(Quoted(MainPath(root) / "setup.exe"), root,
                                    Answers("uninstaller click Uninstall\nnext key Return\n"));
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_FALSE(fs::exists(MainPath(root)));
    EXPECT_FALSE(fs::exists(text));
}

// The sample's answers up to the processing page, then the given ones.
std::string AnswersUpToTheInstallation(const std::string& then)
{
    std::string answers = ReadBytes(Repository / "data" / "sample" / "answers.txt");
    answers.erase(answers.rfind("MSetupWindow click Exit\n"));
    return answers + then;
}

// A run that fails on the processing page leaves the bare installer beside
// its state, and that uninstalls what the run wrote and nothing else: after a
// file where the sample's program folder goes and "No" to the rewrite
// question, or after a payload item that cannot be read, which the box names
// as a damaged installer.
TEST_F(SetupProgram, AFailedRunLeavesTheUninstallerOfWhatItWrote)
{
    const fs::path main = MainPath(root);
    const std::string usersFile = "a file where the folder goes";
    const fs::path damaged = dir / "damaged" / "tarnwick-sample-setup";
    WriteBytes(damaged, WithDamagedItem(SampleBuild / "tarnwick-sample-setup", "file", "tarnwick-sample"));
    fs::permissions(damaged, fs::perms::owner_all);
    struct Case {
        const char* name;
        fs::path program;
        bool usersFolder; // the user's file where "bin" goes
        const char* answers; // before the error box's
        std::string shown;
    };
    const Case cases[] = {
        {"the user's file where a folder goes", SampleBuild / "tarnwick-sample-setup", true,
         "next click No\n", "\"Question\" \"Could not rewrite file"},
        {"a payload item that cannot be read", damaged, false, "",
         "modal window \"1\" \"Error\" \"There are no installer data availble. The installer is probably "
         "corrupt, please download it again.\\n\\nSource compressed stream has invalid content.\": key 13\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        if (c.usersFolder)
            WriteBytes(main / "bin", usersFile);
        const Outcome run
            = Spawn(Quoted(c.program), root,
                    Answers(AnswersUpToTheInstallation(std::string(c.answers)
                                                       + "next key Return\nMSetupWindow click Exit\n")));
        EXPECT_EQ(run.code, ExitFailed) << run.output;
        EXPECT_TRUE(Contains(run.output, c.shown)) << run.output;
        EXPECT_TRUE(fs::exists(main / "doc" / "readme.md"));
        EXPECT_TRUE(fs::exists(root / "var" / "lib" / "Tarnwick" / "Sample" / "text" / "readme.txt"));
        EXPECT_EQ(ReadBytes(main / "setup.exe"), ReadBytes(BareInstaller));

        // The run wrote no uninstall entry, so none is missed; the user's file
        // (and the folder that holds it) is no failure, nor what was never written.
        const Outcome uninstall = Spawn(Quoted(main / "setup.exe"), root,
                                        Answers("uninstaller click Uninstall\nnext key Return\n"));
        EXPECT_EQ(uninstall.code, 0) << uninstall.output;
        EXPECT_EQ(uninstall.output,
                  "modal window \"uninstaller\" \"Uninstaller\": click Uninstall\n"
                  "modal window \"0\" \"Information\" \"Uninstallation has been completed.\": key 13\n");
        std::vector<std::string> left;
        if (fs::exists(main))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(main))
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.usersFolder ? std::vector<std::string> {"bin"} : std::vector<std::string> {});
        if (c.usersFolder) {
            EXPECT_EQ(ReadBytes(main / "bin"), usersFile);
        }
        EXPECT_FALSE(fs::exists(root / "var" / "lib" / "Tarnwick" / "Sample" / "text"));
    }
}

// The product's run lock, as another installer or uninstaller of it holds it.
bool HoldTheProductLock(platform::RunLock& lock, const fs::path& sandbox)
{
    fs::create_directories(sandbox / "var" / "lib" / "Tarnwick");
    return lock.TryLock((sandbox / "var" / "lib" / "Tarnwick" / "Tarnwick Sample.lock").string());
}

// An uninstaller that can remove nothing (another run holds the product, or
// its state is damaged or refused) says why in an error box, changes nothing,
// in the home neither (its log, its window state), and ends as a failed run.
TEST_F(SetupProgram, AnUninstallerThatCanRemoveNothingSaysWhyAndExitsFour)
{
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    const fs::path main = MainPath(root);
    const fs::path log = root / "home" / ".local" / "share" / "Tarnwick" / "InstallerLog.txt";
    platform::RunLock lock;
    const std::string refused = "\"Error\" \"The software definition file \""
        + (main / "setup.state").string()
        + "\" could have been changed by another user. Nothing has been removed. " + test::UntrustedFileAdvice
        + "\": key 13\n";
    struct Case {
        const char* label;
        std::function<void()> before;
        const char* answers;
        std::string shown;
    };
    const std::string state = ReadBytes(main / "setup.state");
    // Every entry below the home, a file by the digest of its bytes.
    const auto home = [&] {
        std::map<std::string, std::string> entries;
        for (const auto& [path, bytes] : Snapshot(root / "home"))
            entries[fs::relative(path, root / "home").string()]
                = fs::is_directory(path) ? bytes : MSignature::Sha256Hex(bytes.data(), bytes.size()).ToUTF8();
        return entries;
    };
    const Case cases[] = {
        {"another run holds the product", [&] { ASSERT_TRUE(HoldTheProductLock(lock, root)); },
         "uninstaller click Uninstall\nnext key Return\n",
         "\"Error\" \"Another installation of Tarnwick Sample is running.\": key 13\n"},
        {"a damaged state", [&] { WriteBytes(main / "setup.state", "<install name=\"Tarnwick"); },
         "next key Return\n",
         "\"Error\" \"Sorry. The software definition file has not been found.\": key 13\n"},
        {"a state others may write", [&] { fs::permissions(main / "setup.state", fs::perms(0666)); },
         "next key Return\n", refused},
        {"a main path others may write", [&] { fs::permissions(main, fs::perms(0777)); }, "next key Return\n",
         refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.before();
        const std::string logBefore = ReadBytes(log);
        const std::map<std::string, std::string> homeBefore = home();
        const Outcome uninstall = Spawn(Quoted(main / "setup.exe"), root, Answers(c.answers));
        EXPECT_EQ(uninstall.code, ExitFailed) << uninstall.output;
        EXPECT_TRUE(Contains(uninstall.output, c.shown)) << uninstall.output;
        EXPECT_FALSE(Contains(uninstall.output, "Uninstallation has been completed.")) << uninstall.output;
        ExpectSampleInstalled(root);
        EXPECT_EQ(ReadBytes(log), logBefore);
        EXPECT_EQ(home(), homeBefore);
        lock.Unlock();
        WriteBytes(main / "setup.state", state);
        fs::permissions(main / "setup.state", fs::perms(0644));
        fs::permissions(main, fs::perms(0755));
    }
}

// An installation for all users writes the machine's places. On a layout
// like a real system's (the sandbox root and its folders the administrator's,
// only the home the user's) a user who may not write them is told so before
// the installer's first page, before it offers to remove an installed
// predecessor, and before the uninstaller's and the update manager's windows
// of the administrator's installation. The box is the run's first and only
// one, and the run ends with 4 having written nothing, in the user's home
// neither: the administrator's run that the box asks for then installs, in
// the same home. In a sandbox root of the user's own, the same user installs.
TEST_F(SetupProgram, AUserWhoMayNotWriteTheMachinesPlacesIsToldThatTheAdministratorIsNeeded)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can run the program as another user";
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const fs::path installer = SampleBuild / "tarnwick-sample-setup";
    const fs::path answers = Repository / "data" / "sample" / "answers.txt";
    // The other user passes through the test's folders to the sandbox roots.
    for (fs::path above = dir; above != SandboxRoot().parent_path(); above = above.parent_path())
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    const auto layout = [](const fs::path& sandbox, uid_t owner) {
        fs::create_directories(sandbox / "home");
        fs::permissions(sandbox, fs::perms(0755));
        ASSERT_EQ(chown(sandbox.c_str(), owner, owner), 0);
        ASSERT_EQ(chown((sandbox / "home").c_str(), 65534, 65534), 0);
    };
    const auto expectRefused = [&](const char* label, const fs::path& sandbox, const std::string& program) {
        SCOPED_TRACE(label);
        const std::map<std::string, std::string> before = Snapshot(sandbox);
        const Outcome run = Spawn(asNobody + program, sandbox, Answers("next key Return\n"));
        EXPECT_EQ(run.code, ExitFailed) << run.output;
        // The only box, whatever window id it has.
        EXPECT_EQ(std::regex_replace(run.output, std::regex("^modal window \"[0-9]+\" "), ""),
                  "\"Error\" \"Tarnwick Sample is installed for all users of this computer, "
                  "which needs administrator rights: you may not make or write the folder \""
                      + (sandbox / "var" / "lib" / "Tarnwick").string()
                      + "\". Nothing has been changed. Please start this program again as the administrator "
                        "(root), for example with sudo.\": key 13\n");
        EXPECT_EQ(Snapshot(sandbox), before);
    };

    layout(root, 0);
    expectRefused("the installer", root, Quoted(installer));
    const Outcome install = Spawn(Quoted(installer), root, answers);
    ASSERT_EQ(install.code, 0) << install.output;
    // The home the user's again, its data folder included, as where the
    // administrator's runs keep their data elsewhere: the user could write there.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "home"))
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    expectRefused("the uninstaller", root, Quoted(MainPath(root) / "setup.exe"));
    expectRefused("the update manager", root, Quoted(MainPath(root) / "setup.exe") + " update");
    // A later edition of the product, beside its data, that names the installed one as its predecessor.
    const fs::path successor = dir / "successor";
    fs::create_directories(successor);
    fs::permissions(successor, fs::perms(0755));
    for (const char* name : {"setup.dat", "setup.dat.md5"})
        fs::copy_file(fs::path(TARNWICK_SETUP_FIXTURES) / "successor" / name, successor / name);
    fs::copy_file(BareInstaller, successor / "tarnwick-setup");
    expectRefused("an installer with a predecessor to remove", root, Quoted(successor / "tarnwick-setup"));
    ExpectSampleInstalled(root);

    const fs::path own = dir / "own";
    layout(own, 65534);
    const Outcome ownInstall = Spawn(asNobody + Quoted(installer), own, answers);
    EXPECT_EQ(ownInstall.code, 0) << ownInstall.output;
    ExpectSampleInstalled(own);
}

// A second installer of the product, refused while the first one runs,
// leaves that one's log and the log before it as they are.
TEST_F(SetupProgram, ARefusedSecondInstallationLeavesTheLogsOfTheRunningOne)
{
    const fs::path logs = root / "home" / ".local" / "share" / "Tarnwick";
    WriteBytes(logs / "InstallerLog.txt", "the running installation's lines\n");
    WriteBytes(logs / "InstallerLog.old.txt", "the run before\n");
    platform::RunLock lock;
    ASSERT_TRUE(HoldTheProductLock(lock, root));
    const Outcome run
        = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                Answers(AnswersUpToTheInstallation("next key Return\nMSetupWindow click Exit\n")));
    EXPECT_EQ(run.code, ExitFailed) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"Error\" \"Another installation of Tarnwick Sample is running.\""))
        << run.output;
    EXPECT_EQ(ReadBytes(logs / "InstallerLog.txt"), "the running installation's lines\n");
    EXPECT_EQ(ReadBytes(logs / "InstallerLog.old.txt"), "the run before\n");
    EXPECT_FALSE(fs::exists(MainPath(root) / "bin"));
}

// The sample's answers with another folder typed over the proposed one on
// the directory page, then the given ones.
std::string AnswersTypingTheFolder(const fs::path& proposed, const fs::path& typed, const std::string& then)
{
    std::string answers = AnswersUpToTheInstallation("");
    answers.erase(answers.rfind("MSetupWindow click Next\n"));
    answers += "MSetupWindow click destination\nMSetupWindow key End\n";
    for (size_t i = 0; i < proposed.string().size(); ++i)
        answers += "MSetupWindow key Back\n";
    return answers + "MSetupWindow type destination " + typed.string() + "\nMSetupWindow click Next\n" + then;
}

// One product, one installation: while it is installed, another folder is
// refused on the directory page, with nothing made there. A copy made anyway
// (the first folder moved aside meanwhile) holds the uninstall entry and the
// links: the first copy's uninstaller leaves them, the second's removes them,
// and neither shows an error.
TEST_F(SetupProgram, OneInstallationAtATimeAndEachUninstallerRemovesOnlyItsOwn)
{
    const fs::path setup = SampleBuild / "tarnwick-sample-setup";
    const fs::path first = MainPath(root);
    const fs::path second = root / "apps" / "Tarnwick Sample";
    const fs::path store = root / "var" / "lib" / "Tarnwick" / "Registry.xml";
    const fs::path links = root / "usr" / "local" / "share" / "applications" / "Tarnwick Sample";
    const fs::path desktopLink = root / "home" / "Desktop" / "Tarnwick Sample.desktop";
    fs::create_directories(desktopLink.parent_path());
    ASSERT_EQ(Spawn(Quoted(setup), root, Repository / "data" / "sample" / "answers.txt").code, 0);

    const Outcome refused
        = Spawn(Quoted(setup), root,
                Answers(AnswersTypingTheFolder(first, second,
                                               "next key Return\nMSetupWindow click Exit\nnext click Yes\n"
                                               "MSetupWindow click Exit\n")));
    EXPECT_EQ(refused.code, ExitAborted) << refused.output;
    EXPECT_TRUE(
        Contains(refused.output,
                 "\"Error\" \"Tarnwick Sample is already installed in \"" + first.string()
                     + "\". To install it in another folder, uninstall it first; to install it again, "
                       "keep that folder.\": key 13\n"))
        << refused.output;
    EXPECT_FALSE(fs::exists(root / "apps"));

    const fs::path aside = first.string() + " aside";
    fs::rename(first, aside);
    const Outcome copy = Spawn(Quoted(setup), root,
                               Answers(AnswersTypingTheFolder(first, second, "MSetupWindow click Exit\n")));
    ASSERT_EQ(copy.code, 0) << copy.output;
    fs::rename(aside, first);

    const std::string completed
        = "modal window \"uninstaller\" \"Uninstaller\": click Uninstall\n"
          "modal window \"0\" \"Information\" \"Uninstallation has been completed.\": "
          "key 13\n";
    const Outcome firstRemoved
        = Spawn(Quoted(first / "setup.exe"), root, Answers("uninstaller click Uninstall\nnext key Return\n"));
    EXPECT_EQ(firstRemoved.code, 0) << firstRemoved.output;
    EXPECT_EQ(firstRemoved.output, completed);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(Contains(ReadBytes(store), "UninstallString"));
    for (const fs::path& link :
         {links / "Tarnwick Sample.desktop", links / "Uninstall Tarnwick Sample.desktop", desktopLink})
        EXPECT_TRUE(Contains(ReadBytes(link), second.string())) << link;
    EXPECT_TRUE(fs::exists(links / "Tarnwick Sample on the web.desktop"));

    const Outcome secondRemoved = Spawn(Quoted(second / "setup.exe"), root,
                                        Answers("uninstaller click Uninstall\nnext key Return\n"));
    EXPECT_EQ(secondRemoved.code, 0) << secondRemoved.output;
    EXPECT_EQ(secondRemoved.output, completed);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(Contains(ReadBytes(store), "UninstallString"));
    EXPECT_FALSE(fs::exists(links));
    EXPECT_FALSE(fs::exists(desktopLink));
}

// The directory page measures the program folder as the installation will
// reach it, with the deepest path that the sample writes below it: a folder
// at that bound is installed (its program started by its path, its menu
// entries made) and its own uninstaller removes it; one byte more, a path of
// more bytes than the system takes in fewer characters, and a folder below
// the runner's own link to a deep folder are refused with a box that names
// the row, and nothing is made for them.
TEST_F(SetupProgram, AProgramFolderIsTakenOnlyWhereEveryPathOfTheInstallationFits)
{
    const fs::path setup = SampleBuild / "tarnwick-sample-setup";
    const fs::path userData = root / "home" / ".local" / "share" / "Tarnwick";
    const fs::path menu = root / "usr" / "local" / "share" / "applications" / "Tarnwick Sample";
    const size_t bound = 4095 - std::string("/doc/guide/advanced/options.md").size();
    // A folder below the path given of the length given, in bytes, in names of the text given.
    const auto folderOfLength = [](const fs::path& below, size_t length, const std::string& text) {
        const std::string name = [&] {
            std::string repeated;
            while (repeated.size() + text.size() <= 200)
                repeated += text;
            return repeated;
        }();
        std::string path = below.string();
        while (path.size() + 1 + name.size() < length)
            path += "/" + name;
        return fs::path(path + "/" + std::string(length - path.size() - 1, 'a'));
    };
    const fs::path far = folderOfLength(dir / "far", 4000, "f");
    fs::create_directories(far);
    fs::create_directories(root / "opt");
    fs::create_directory_symlink(far, root / "opt" / "link");
    const std::string refusedPath = "The folder for \"Program folder\" cannot be created: its path is longer "
                                    "than the 4,095 bytes a path may have.";
    struct Case {
        const char* label;
        fs::path typed;
        std::string box;
    };
    const Case refused[] = {
        {"one byte above the bound", folderOfLength(root / "opt", bound + 1, "a"),
         "The folder for \"Program folder\" cannot take the installation: the paths of the files installed "
         "in it "
         "would be longer than the 4,095 bytes a path may have."},
        {"more bytes than a path may have in fewer characters", folderOfLength(root / "opt", 4096, "é"),
         refusedPath},
        {"below the runner's link to a deep folder", root / "opt" / "link" / std::string(200, 'b'),
         refusedPath},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        const Outcome run = Spawn(
            Quoted(setup), root,
            Answers(AnswersTypingTheFolder(MainPath(root), c.typed,
                                           "next key Return\nMSetupWindow click Exit\nnext click Yes\n"
                                           "MSetupWindow click Exit\n")));
        EXPECT_EQ(run.code, ExitAborted) << run.output;
        EXPECT_TRUE(Contains(run.output, "\"Error\" \"" + c.box + "\": key 13\n")) << run.output;
        EXPECT_EQ(NamesIn(root / "opt"), std::vector<std::string> {"link"});
        EXPECT_TRUE(fs::is_empty(far));
        EXPECT_TRUE(fs::is_empty(root / "var" / "lib" / "Tarnwick"));
        EXPECT_FALSE(fs::exists(userData / "DefaultPaths.xml"));
        EXPECT_FALSE(fs::exists(userData / "InstallerLog.txt"));
    }

    const fs::path main = folderOfLength(root / "opt", bound, "a");
    const Outcome install
        = Spawn(Quoted(setup), root,
                Answers(AnswersTypingTheFolder(MainPath(root), main, "MSetupWindow click Exit\n")));
    ASSERT_EQ(install.code, 0) << install.output;
    EXPECT_TRUE(Contains(install.output, "Tarnwick Sample is installed and runs.")) << install.output;
    ExpectSampleInstalled(root, main);
    const Outcome uninstall
        = Spawn(Quoted(main / "setup.exe"), root, Answers("uninstaller click Uninstall\nnext key Return\n"));
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_FALSE(fs::exists(main));
    EXPECT_FALSE(fs::exists(menu));
}

// The user's own links at the start menu and the desktop (folders kept
// elsewhere) take the shortcuts, and the uninstallation takes them back.
TEST_F(SetupProgram, TheUsersOwnLinksAtTheStartMenuAndTheDesktopAreFollowed)
{
    const fs::path menu = root / "usr" / "local" / "share" / "applications";
    const fs::path desktop = root / "home" / "Desktop";
    fs::create_directories(root / "apps");
    fs::create_directories(root / "desk");
    fs::create_directories(menu.parent_path());
    fs::create_directories(desktop.parent_path());
    fs::create_directory_symlink(root / "apps", menu);
    fs::create_directory_symlink(root / "desk", desktop);
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    ExpectSampleInstalled(root);
    EXPECT_TRUE(fs::is_regular_file(root / "apps" / "Tarnwick Sample" / "Tarnwick Sample.desktop"));
    EXPECT_TRUE(fs::is_regular_file(root / "desk" / "Tarnwick Sample.desktop"));

    const Outcome uninstall = Spawn(Quoted(MainPath(root) / "setup.exe"), root,
                                    Answers("uninstaller click Uninstall\nnext key Return\n"));
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_TRUE(fs::is_empty(root / "apps"));
    EXPECT_TRUE(fs::is_empty(root / "desk"));
    EXPECT_TRUE(fs::is_symlink(menu));
    EXPECT_TRUE(fs::is_symlink(desktop));
}

// A desktop that is no folder (a link to nothing, a file) takes no link, as a
// missing one: the installation succeeds with its menu entries and the log
// says why.
TEST_F(SetupProgram, ADesktopThatIsNoFolderTakesNoLink)
{
    const fs::path desktop = root / "home" / "Desktop";
    struct Case {
        const char* label;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a link to nothing", [&] { fs::create_directory_symlink(root / "nonexistent" / "Desk", desktop); }},
        {"a file", [&] { WriteBytes(desktop, "not a folder"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::create_directories(desktop.parent_path());
        c.plant();
        const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                      Repository / "data" / "sample" / "answers.txt");
        EXPECT_EQ(install.code, 0) << install.output;
        ExpectSampleInstalled(root);
        EXPECT_TRUE(fs::is_regular_file(root / "usr" / "local" / "share" / "applications" / "Tarnwick Sample"
                                        / "Tarnwick Sample on the web.desktop"));
        EXPECT_TRUE(Contains(ReadBytes(root / "home" / ".local" / "share" / "Tarnwick" / "InstallerLog.txt"),
                             "Not creating link " + (desktop / "Tarnwick Sample").string()
                                 + ": There is no desktop folder \"" + desktop.string() + "\".\n"));
        EXPECT_FALSE(fs::exists(root / "nonexistent"));
    }
}

// Another user's link on the way to a folder the installer makes: the
// installation stops with the destinations' refusal (the program folder
// already on the directory page, which stays until the user leaves), and
// nothing lands where the link points.
TEST_F(SetupProgram, AnotherUsersLinkAboveAFolderOfTheInstallationTakesNothing)
{
    struct Case {
        const char* label;
        const char* linked; // below the sandbox root
        const char* refused; // the folder the box names
        const char* then; // the answers after the box
        int code;
    };
    const Case cases[] = {
        {"the shortcut folders", "usr/local/share", "usr/local/share/applications",
         "MSetupWindow click Exit\n", ExitFailed},
        {"the program folder", "opt", "opt/Tarnwick Sample",
         "MSetupWindow click Exit\nnext click Yes\nMSetupWindow click Exit\n", ExitAborted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::create_directories((root / c.linked).parent_path());
        fs::create_directories(root / "elsewhere");
        fs::create_directory_symlink(root / "elsewhere", root / c.linked);
        ASSERT_EQ(lchown((root / c.linked).c_str(), 65534, 65534), 0);
        const Outcome run
            = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                    Answers(AnswersUpToTheInstallation(std::string("next key Return\n") + c.then)));
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_TRUE(Contains(run.output,
                             "\"Error\" \"The destination folder \"" + (root / c.refused).string()
                                 + "\" is reached through another user's link.\": key 13\n"))
            << run.output;
        EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    }
}

// The installer that a test build configures by default trusts no committed
// key: an update signed with the sample's public secret is refused.
TEST_F(SetupProgram, TheDefaultInstallerRefusesAnUpdateSignedWithTheSampleKey)
{
    const std::string script = SampleRunInstallerScript();
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path main = MainPath(sandbox);
    fs::remove(main / "setup.exe");
    fs::copy_file(DefaultInstaller, main / "setup.exe");
    fs::permissions(main / "setup.exe", fs::perms(0755));
    const std::string program = ReadBytes(main / "bin" / "tarnwick-sample");

    const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
    EXPECT_TRUE(
        Contains(update.output, "\"Error\" \"The update could not be verified. Nothing was installed.\""))
        << update.output;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"), program);
    EXPECT_FALSE(fs::exists(main / "changes.txt"));
    EXPECT_FALSE(Contains(ReadBytes(main / "setup.state"), "2026-12-10")) << "the update was recorded";
    fs::remove_all(sandbox);
}

} // namespace
