// The installer on a machine that never installed the framework's
// dependencies: a container or a small server holds the C library and little
// else, so the program must need nothing more of it.
#include "tests/setup/program/SetupProgramFixture.h"
#include "tests/support/WithoutFonts.h"

#include <set>
#include <vector>

namespace test {
namespace {

// The libraries every such machine has: the C library with its loader (and
// the parts older builds name apart), and the access-list library, which the
// core utilities need.
const std::set<std::string> MachineLibraries
    = {"libc.so.6",  "libm.so.6",       "ld-linux-x86-64.so.2", "libdl.so.2",
       "librt.so.1", "libpthread.so.0", "libacl.so.1"};

std::string Command(const std::string& line)
{
    std::string output;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[4096];
        while (size_t read = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// The libraries that the program's dynamic section names as needed.
std::set<std::string> NeededLibraries(const fs::path& program)
{
    const std::string dynamic = Command("readelf -dW " + Quoted(program) + " 2>&1");
    std::set<std::string> needed;
    const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (std::sregex_iterator it(dynamic.begin(), dynamic.end(), entry), end; it != end; ++it)
        needed.insert((*it)[1].str());
    EXPECT_FALSE(needed.empty()) << "no dynamic section read from " << program << ":\n" << dynamic;
    return needed;
}

void ExpectOnlyMachineLibraries(const fs::path& program)
{
    for (const std::string& library : NeededLibraries(program))
        EXPECT_TRUE(MachineLibraries.count(library)) << program << " needs " << library;
}

// Every name below the folder, relative to it, with "/" after a folder's.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string() + (entry.is_directory() ? "/" : ""));
    return names;
}

// A root holding the program and nothing but the libraries it names, each
// from the path this machine's loader finds it at, and the loader itself.
class BareRoot {
public:
    explicit BareRoot(const fs::path& folder) : root_(folder)
    {
        fs::create_directories(root_ / "bare");
        fs::create_directories(root_ / "tmp");
        fs::create_directories(root_ / "proc");
    }

    // The program copied to /bare with the libraries it needs.
    std::string Add(const fs::path& program)
    {
        const fs::path inside = fs::path("/bare") / program.filename();
        fs::copy_file(program, root_ / inside.relative_path(), fs::copy_options::overwrite_existing);
        const std::string resolved = Command("ldd " + Quoted(program) + " 2>&1");
        const std::regex library(R"((/[^\s]+\.so[^\s]*) \(0x)");
        for (std::sregex_iterator it(resolved.begin(), resolved.end(), library), end; it != end; ++it) {
            const fs::path path = (*it)[1].str();
            fs::create_directories(root_ / path.parent_path().relative_path());
            fs::copy_file(fs::canonical(path), root_ / path.relative_path(), fs::copy_options::skip_existing);
        }
        return inside;
    }

    void Write(const std::string& name, const std::string& bytes) { WriteBytes(root_ / name, bytes); }

    // Runs the command inside the root, entered with chroot in a mount
    // namespace of its own where /proc is the machine's and /tmp a file
    // system of its own, with only the environment given.
    Outcome Run(const std::string& command, const std::string& environment)
    {
        const fs::path log = root_.parent_path() / "bare.log";
        // A sanitizer's options name files outside the root: only those that do not pass.
        std::string sanitizers;
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                sanitizers += std::string(" ") + name + "=" + Quoted(value);
        const std::string inside = "mount -t proc proc " + Quoted(root_ / "proc")
            + " && mount -t tmpfs tmpfs " + Quoted(root_ / "tmp") + " && exec chroot " + Quoted(root_)
            + " /bare/env \"$@\"";
        const std::string line
            = "timeout 300 env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin unshare -m --propagation private sh -c " + Quoted(inside)
            + " sh -i" + sanitizers + " " + environment + " " + command + " >" + Quoted(log) + " 2>&1";
        const int status = std::system(line.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(log)};
    }

private:
    fs::path root_;
};

} // namespace

// The highest version of the C library's symbols that the program needs, such as "2.36".
std::string NeededCLibraryVersion(const fs::path& program)
{
    const std::string symbols = Command("objdump -T " + Quoted(program) + " 2>&1");
    std::vector<int> highest;
    std::string text;
    const std::regex version(R"(GLIBC_(\d+)\.(\d+)(?:\.(\d+))?)");
    for (std::sregex_iterator it(symbols.begin(), symbols.end(), version), end; it != end; ++it) {
        const std::vector<int> numbers = {std::stoi((*it)[1].str()), std::stoi((*it)[2].str()),
                                          (*it)[3].matched ? std::stoi((*it)[3].str()) : 0};
        if (numbers > highest) {
            highest = numbers;
            text = (*it)[0].str().substr(6);
        }
    }
    return text;
}

TEST_F(SetupProgram, TheInstallerNeedsOfTheMachineOnlyTheCLibraryAndTheAccessListLibrary)
{
    ExpectOnlyMachineLibraries(DefaultInstaller);
    ExpectOnlyMachineLibraries(BareInstaller);
    ExpectOnlyMachineLibraries(SampleBuild / "tarnwick-sample-setup");
    // The README names the oldest C library the program runs with.
    const std::string version = NeededCLibraryVersion(BareInstaller);
    ASSERT_FALSE(version.empty());
    EXPECT_TRUE(Contains(ReadBytes(Repository / "README.md"), "with glibc " + version + " or later"))
        << "the program needs glibc " << version;
    // The licences of the libraries linked in travel with it.
    EXPECT_TRUE(Contains(ReadBytes(BareInstaller),
                         "Portions of this software are copyright (C) 1996-2022 The FreeType"));
}

// The sample installed and uninstalled headless where the root holds nothing
// but the C library: the installed program needs no more than the installer,
// and the run leaves what the same run leaves on this machine.
TEST_F(SetupProgram, TheSampleInstallsAndUninstallsOnAMachineWithOnlyTheCLibrary)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the bare root is entered with chroot, which only the administrator may";
    if (!PrivateMountsPossible())
        GTEST_SKIP() << NoPrivateMounts;
    const std::string answers = ReadBytes(Repository / "data" / "sample" / "answers.txt");
    const std::string uninstallAnswers = ReadBytes(Repository / "data" / "sample" / "uninstall-answers.txt");

    // The same run on this machine, for what an uninstallation leaves.
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root, Answers(answers));
    ASSERT_EQ(install.code, 0) << install.output;
    const Outcome uninstall = Spawn(Quoted(MainPath(root) / "setup.exe"), root, Answers(uninstallAnswers));
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
    // Less the font cache: the bare root has no font to list.
    std::set<std::string> left = Names(root);
    left.erase("home/.local/share/Tarnwick/SystemFonts.cache");

    BareRoot bare(dir / "bare-root");
    const std::string installer = bare.Add(SampleBuild / "tarnwick-sample-setup");
    bare.Add("/usr/bin/env");
    // The sample's program is a shell script, and the root has no shell: the
    // box that says it cannot run is closed.
    bare.Write("bare/answers.txt", answers + "next key Return\n");
    bare.Write("bare/uninstall-answers.txt", uninstallAnswers);
    const std::string environment
        = "TARNWICK_WINDOW_SYSTEM=headless TARNWICK_SYSTEM_ROOT=/sandbox HOME=/sandbox/home LANG=C.UTF-8 "
          "TARNWICK_WEB_SERVER=127.0.0.1:9 TARNWICK_HEADLESS_ANSWERS=/bare/";
    const fs::path sandbox = dir / "bare-root" / "sandbox";
    fs::create_directories(sandbox / "home");

    const Outcome bareInstall = bare.Run(installer, environment + "answers.txt");
    ASSERT_EQ(bareInstall.code, 0) << bareInstall.output;
    ExpectSampleInstalled(sandbox);
    ExpectOnlyMachineLibraries(MainPath(sandbox) / "setup.exe");
    const Outcome bareUninstall
        = bare.Run(Quoted("/sandbox/opt/Tarnwick Sample/setup.exe"), environment + "uninstall-answers.txt");
    ASSERT_EQ(bareUninstall.code, 0) << bareUninstall.output;
    EXPECT_EQ(Names(sandbox), left);
}

} // namespace test
