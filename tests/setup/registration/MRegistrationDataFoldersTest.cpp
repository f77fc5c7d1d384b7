// The installer's own places beside the destinations (the data folders of
// the product's lock and the machine store, the desktop) and what it believes
// of the machine store: another user's link, another user's folder or one
// that others may write takes nothing, and a store that another user could
// have written names no installation.
#include "tests/setup/registration/RegistrationFixture.h"

#include "platform/Directory.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace test;

// The folder that holds the product's lock (the data folder of the run's
// rights) follows the rule of every folder the installer writes into: a
// refused one stops the installation and the uninstallation before anything
// is made or changed there.
TEST_F(Registration, TheDataFolderIsRefusedLikeADestination)
{
    const fs::path data = MFile::GetSystemPath(0).ToUTF8();
    const fs::path above = data.parent_path();
    const fs::path aside = above.string() + ".real";
    const fs::path theirs = SandboxRoot() / "their-folder";
    struct Case {
        const char* label;
        const Answers& answers;
        std::function<bool()> plant; // false when it cannot be done here
        fs::path refused; // the folder named
        const char* reason;
    };
    const auto give = [](const fs::path& path) { return lchown(path.c_str(), 65534, 65534) == 0; };
    const Case cases[] = {
        {"another user's link above the data folder", Cases[0],
         [&] {
             fs::rename(above, aside);
             fs::create_directories(theirs);
             fs::create_directory_symlink(theirs, above);
             return give(theirs) && give(above);
         },
         data, "\" is reached through another user's link."},
        {"a data folder of another user", Cases[0], [&] { return give(data); }, data,
         "\" belongs to another user."},
        {"a data folder others may write", Cases[0],
         [&] {
             fs::permissions(data, fs::perms(0777));
             return true;
         },
         data, "\" may be written by other users."},
        {"a user data folder others may write, for the user", Cases[1],
         [&] {
             fs::permissions(UserData(), fs::perms(0777));
             return true;
         },
         UserData(), "\" may be written by other users."},
    };
    const auto restore = [&] {
        if (fs::is_symlink(above)) {
            fs::remove(above);
            fs::rename(aside, above);
        }
        fs::remove_all(theirs);
        for (const fs::path& folder : {data, UserData()}) {
            ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0);
            fs::permissions(folder, fs::perms(0755));
        }
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        Answer(c.answers);
        fs::create_directories(data);
        const std::string refusal = "The destination folder \"" + c.refused.string() + c.reason;
        const bool planted = c.plant();
        if (planted) {
            EXPECT_EQ(ExceptionMessage([&] { Install(); }), refusal);
            EXPECT_FALSE(fs::exists(work / "Sample/bin"));
            EXPECT_FALSE(fs::exists(theirs) && !fs::is_empty(theirs)) << "made in their folder";
        }
        restore();
        if (!planted) {
            skipped = true;
            continue;
        }
        // Installed before, refused for the removal.
        Install();
        ASSERT_TRUE(c.plant());
        EXPECT_EQ(ExceptionMessage([&] { Uninstall(); }), refusal);
        EXPECT_TRUE(fs::exists(work / "Sample/bin/tarnwick-sample"));
        restore();
        EXPECT_EQ(Uninstall(), 0);
    }
    if (skipped)
        GTEST_SKIP() << "folders cannot be given to another user here: their rows did not run";
}

// A lock that the runner may not make in a sound data folder (the
// administrator's, for another user) is no other run: the failure names the
// lock file and the system's reason.
TEST_F(Registration, ALockThatMayNotBeMadeIsNoOtherInstallation)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can take the lock as another user";
    const fs::path data = MFile::GetSystemPath(0).ToUTF8();
    fs::create_directories(data);
    fs::permissions(data, fs::perms(0755));
    fs::remove(data / "Tarnwick Sample.lock");
    // The other user may pass through the sandbox to the data folder.
    const fs::perms sandbox = fs::status(SandboxRoot()).permissions();
    fs::permissions(SandboxRoot(), fs::perms(0755));
    const fs::path said = work / "said.txt";
    const int ended = InChild([&] {
        const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(7);
        platform::RunLock lock;
        const std::string message = ExceptionMessage([&] { MRegistration::LockProduct(lock, library, 1); });
        _exit(write(out, message.data(), message.size()) == ssize_t(message.size()) ? 0 : 8);
    });
    fs::permissions(SandboxRoot(), sandbox);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(ReadBytes(said),
              "Could not lock file \"" + (data / "Tarnwick Sample.lock").string() + "\". "
                  + std::strerror(EACCES));
    EXPECT_FALSE(fs::exists(data / "Tarnwick Sample.lock"));
}

// An uninstall entry in a machine store that others may write could be
// anyone's: it does not make a state in the main path this product's, so the
// installation keeps none of that state's records, and the store is not
// written (it would pass the entry off as the runner's own).
TEST_F(Registration, AMachineStoreOthersMayWriteNamesNoEarlierInstallation)
{
    Answer(Cases[0]);
    const fs::path main = work / "Sample";
    fs::create_directories(main);
    WriteBytes(main / "mine.txt", "the user's");
    WriteBytes(main / "setup.state",
               "<install name=\"Tarnwick Sample\" id=\"tarnwick-sample\"><files name=\"Mine\" enabled=\"1\" "
               "currentpath=\""
                   + main.string() + "\"><file name=\"mine.txt\" op=\"create\"/></files></install>");
    {
        MRegistryKey key;
        key.Create(HKEY_LOCAL_MACHINE, MRegistration::UninstallKey);
        key.Create(key.GetHandle(), "Tarnwick Sample");
        key.SetValue("InstallLocation", MString::FromUTF8(main.string()));
    }
    fs::permissions(Hive(), fs::perms(0666));
    const std::string store = ReadBytes(Hive());
    EXPECT_EQ(ExceptionMessage([&] { Install(); }),
              std::string("Cannot create registry key ") + MRegistration::UninstallKey + ".");
    EXPECT_EQ(ReadBytes(main / "setup.state").find("mine.txt"), std::string::npos);
    EXPECT_EQ(ReadBytes(Hive()), store);

    fs::permissions(Hive(), fs::perms(0644));
    EXPECT_EQ(Uninstall(), 0);
    EXPECT_EQ(ReadBytes(main / "mine.txt"), "the user's");
    EXPECT_FALSE(fs::exists(main / "bin"));
}

// A desktop that another user's link leads to takes no link; the installation
// goes on, and its log says why.
TEST_F(Registration, ADesktopRefusedForAnotherUsersLinkIsNamedInTheLog)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "links are given to another user by the administrator only";
    Answer(Cases[0]);
    const fs::path kept = work / "dotfiles/Desktop";
    fs::create_directories(kept);
    fs::remove_all(Desktop());
    fs::create_directory_symlink(kept, Desktop());
    ASSERT_EQ(lchown(Desktop().c_str(), 65534, 65534), 0);
    EXPECT_EQ(ExceptionMessage([&] { Install(); }), "no exception");
    EXPECT_TRUE(fs::is_empty(kept));
    EXPECT_NE(ReadBytes(UserData() / "InstallerLog.txt")
                  .find("Not creating link " + (Desktop() / "Tarnwick Sample").string()
                        + ": The destination folder \"" + Desktop().string()
                        + "\" is reached through another user's link.\n"),
              std::string::npos);
    fs::remove(Desktop());
    fs::create_directories(Desktop());
    EXPECT_EQ(Uninstall(), 0);
}

} // namespace
