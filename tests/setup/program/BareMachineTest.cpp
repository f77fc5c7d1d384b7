// The installer on a machine that never installed the framework's
// dependencies: a container or a small server holds the C library and little
// else, so the program must need nothing more of it.
#include "tests/setup/program/SetupProgramFixture.h"
#include "tests/support/WithoutFonts.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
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
            = "timeout 300 env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin unshare -m --propagation private sh -c "
            + Quoted(inside) + " sh -i" + sanitizers + " " + environment + " " + command + " >" + Quoted(log)
            + " 2>&1";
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

// The lines of a Debian package's copyright file that name holders
// ("Copyright ...", "(c) Copyright ...", "Portions Copyright ..."), trimmed,
// less those that hold any of the texts left out.
std::vector<std::string> CopyrightLines(const std::string& package, const std::vector<std::string>& leftOut)
{
    std::vector<std::string> lines;
    std::istringstream file(ReadBytes("/usr/share/doc/" + package + "/copyright"));
    const std::regex holder(R"(^\s*((\(c\) |Portions )?Copyright.*\S)\s*$)");
    std::smatch match;
    for (std::string line; std::getline(file, line);)
        if (std::regex_match(line, match, holder)
            && std::none_of(leftOut.begin(), leftOut.end(),
                            [&](const std::string& text) { return Contains(line, text); }))
            lines.push_back(match[1].str());
    return lines;
}

// The holders that a machine-readable copyright file names for the files
// below any of the folders, without their years.
std::vector<std::string> HoldersOfFolders(const std::string& package, const std::vector<std::string>& folders)
{
    std::vector<std::string> holders;
    std::istringstream file(ReadBytes("/usr/share/doc/" + package + "/copyright") + "\n");
    std::string field, files, copyright;
    for (std::string line; std::getline(file, line);) {
        if (line.empty()) {
            std::istringstream entries(copyright);
            for (std::string entry; std::getline(entries, entry);)
                if (std::any_of(folders.begin(), folders.end(),
                                [&](const std::string& folder) { return Contains(files, " " + folder); }))
                    holders.push_back(std::regex_replace(entry, std::regex(R"(^\s*[0-9 ,-]*)"), ""));
            field = files = copyright = {};
        } else if (line[0] != ' ') {
            field = line.substr(0, line.find(':'));
        }
        const std::string value = line[0] == ' ' ? line : line.substr(line.find(':') + 1);
        if (field == "Files")
            files += " " + value;
        else if (field == "Copyright" && !std::regex_match(value, std::regex(R"(\s*)")))
            copyright += value + "\n";
    }
    return holders;
}

// The notices inside the program give every holder of the libraries linked
// in, as the machine's packages of them say, less the notices that are not
// about the libraries: those of their manuals, of Debian's packaging and the
// copyright files' own headings.
TEST_F(SetupProgram, TheInstallerCarriesTheNoticesOfItsXLibrariesAndFontDrivers)
{
    if (!fs::exists("/usr/share/doc/libx11-6/copyright"))
        GTEST_SKIP() << "this machine keeps no copyright files of its packages";
    // The text as stored in the program, up to the first byte that no text holds.
    std::string program(fs::file_size(BareInstaller), '\0');
    std::ifstream(BareInstaller, std::ios::binary).read(program.data(), std::streamsize(program.size()));
    const size_t start = program.find("Notices of the libraries inside this program");
    ASSERT_NE(start, std::string::npos);
    const std::string notices = program.substr(start, program.find('\0', start) - start);
    struct Package {
        const char* name;
        std::vector<std::string> leftOut;
    };
    const Package packages[] = {
        {"libx11-6",
         {"Copyright holders of new code", "Copyright 1985, 1986, 1987, 1988, 1989, 1990, 1991 by",
          "Portions Copyright 1990, 1991 by Tektronix"}},
        {"libxcb1", {"Copyright:"}},
        {"libxcursor1", {"Software in the Public Interest"}},
        {"libxrender1", {}},
        {"libxfixes3", {}},
        {"libxext6", {"Copyright Digital Equipment Corporation, 1996", "X Consortium, Inc. and"}},
        {"libxau6", {}},
        {"libxdmcp6", {}},
    };
    for (const Package& package : packages) {
        const std::vector<std::string> lines = CopyrightLines(package.name, package.leftOut);
        EXPECT_FALSE(lines.empty()) << package.name;
        for (const std::string& line : lines)
            EXPECT_TRUE(Contains(notices, line)) << package.name << ": " << line;
    }
    // FreeType's drivers of bitmap fonts come under a licence of their own.
    const std::vector<std::string> holders = HoldersOfFolders("libfreetype6", {"src/bdf/", "src/pcf/"});
    EXPECT_GE(holders.size(), 3u);
    for (const std::string& holder : holders)
        EXPECT_TRUE(Contains(notices, holder)) << "FreeType: " << holder;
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
