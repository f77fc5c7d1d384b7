// The install processor writing a payload of about 200 MiB (1,500 files in
// three folder levels and one 64 MiB file; 60 % compressible text, 40 %
// noise; bzip2 items made by the packaging tool) against "tar xjf" of a
// tar.bz2 of the same files, made in the same run, into the same file system;
// then the whole installer program walking its wizard over the same payload
// (headless, from an answers file) against the window-less sequence; last the
// installed copy's uninstaller removing that installation against "rm -rf" of
// a copy of it, both synced to disk first.

#include "bench/PeerTools.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MRegistration.h"
#include "setup/script/MPathMacros.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The window-less sequence's mean time, which the wizard's is set against.
double sequenceMean = 0;

// The wizard's answers: "Next >" on the information page and on the directory
// page installs, "Exit" leaves the success page.
constexpr const char* WizardAnswers = "MSetupWindow click Next\nMSetupWindow click Next\nMSetupWindow click Exit\n";

struct Tree {
    std::string library; // the payload
    std::string archive; // the peer's tar.bz2
    std::string program; // the installer with the payload
    int64_t size = 0;
};

const Tree& Payload()
{
    static const Tree tree = [] {
        Tree t;
        // The processor's log goes to the user data folder: keep it in the run's folder.
        setenv("TARNWICK_SYSTEM_ROOT", bench::PathOf("system").c_str(), 1);
        const fs::path sources = bench::PathOf("tree");
        const int64_t total = bench::SizeMiB(200) << 20;
        const int64_t large = total * 64 / 200;
        const int files = 1500;
        const std::string bytes = bench::SampleBytes(size_t(total - large), 40);
        std::string big = bench::SampleBytes(size_t(large), 40);
        big[0] = 'L'; // not a copy of the first slice
        // The wizard shows one information page, then the processing and the success page.
        std::string script = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<install name=\"Bench\">\n"
                             "<onstart><info title=\"Bench\">The benchmark's payload.</info></onstart>\n"
                             "<onsuccess><info type=\"success\"/></onsuccess>\n"
                             "<files name=\"All\" destination=\"{programfiles}/Bench\">\n<file name=\"large.bin\" "
                             "op=\"create\" source=\"tree/large.bin\"/>\n";
        fs::create_directories(sources);
        bench::WriteFile((sources / "large.bin").string(), big);
        const size_t slice = bytes.size() / size_t(files - 1);
        int n = 0;
        for (int a = 0; a < 10; ++a) {
            script += "<dir name=\"a" + std::to_string(a) + "\" op=\"create\">\n";
            for (int b = 0; b < 10; ++b) {
                script += "<dir name=\"b" + std::to_string(b) + "\" op=\"create\">\n";
                for (int c = 0; c < 15 && n < files - 1; ++c, ++n) {
                    const std::string relative = "a" + std::to_string(a) + "/b" + std::to_string(b) + "/f"
                        + std::to_string(c) + ".dat";
                    fs::create_directories((sources / relative).parent_path());
                    bench::WriteFile((sources / relative).string(), bytes.substr(size_t(n) * slice, slice));
                    script += "<file name=\"f" + std::to_string(c) + ".dat\" op=\"create\" source=\"tree/"
                        + relative + "\"/>\n";
                }
                script += "</dir>\n";
            }
            script += "</dir>\n";
        }
        script += "</files>\n</install>\n";
        bench::WriteFile(bench::PathOf("install.xml"), script);
        t.library = bench::PathOf("payload.lib");
        t.archive = bench::PathOf("tree.tar.bz2");
        const std::string pack = std::string(TARNWICK_PACK_TOOL) + " library '" + bench::PathOf("install.xml")
            + "' '" + t.library + "'";
        const std::string tar = "tar cjf '" + t.archive + "' -C '" + sources.string() + "' .";
        t.program = bench::PathOf("setup");
        const std::string sfx = std::string(TARNWICK_PACK_TOOL) + " sfx '" + TARNWICK_SETUP_PROGRAM + "' '"
            + t.library + "' '" + t.program + "'";
        if (std::system(pack.c_str()) != 0 || std::system(tar.c_str()) != 0 || std::system(sfx.c_str()) != 0)
            return Tree();
        t.size = int64_t(big.size()) + int64_t(slice) * (files - 1);
        return t;
    }();
    return tree;
}

// Times install(library, destination) on a fresh payload library in each
// round against "tar xjf" of the same files; the mean time of ours.
template <typename Install>
double RunAgainstTar(benchmark::State& state, Install install)
{
    const Tree& tree = Payload();
    if (tree.library.empty()) {
        state.SkipWithError("the payload or the archive could not be made");
        return 0;
    }
    const fs::path ours = bench::PathOf("installed");
    const fs::path theirs = bench::PathOf("extracted");
    fs::create_directories(bench::PathOf("system/home/.local/share/Tarnwick"));
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        fs::remove_all(ours);
        fs::remove_all(theirs);
        fs::create_directories(theirs);
        const auto start = bench::Clock::now();
        {
            MStdFileStream stream(MString::FromUTF8(tree.library), MStdFileStream::ModeRead);
            MLargeResourceLibrary library;
            library.Open(stream);
            library.FindSubItem("files")->SetAttribute("enabled", MString("1"));
            install(library, MString::FromUTF8(ours.string()));
        }
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        oursSeconds += seconds;
        peerSeconds
            += bench::TimeCommand(state, "tar xjf '" + tree.archive + "' -C '" + theirs.string() + "'");
    }
    bench::ReportAgainstPeer(state, oursSeconds, peerSeconds, tree.size);
    return state.iterations() ? oursSeconds / double(state.iterations()) : 0;
}

void InstallPayload(benchmark::State& state)
{
    RunAgainstTar(state, [](MLargeResourceLibrary& library, const MString& destination) {
        library.FindSubItem("files")->SetAttribute("currentpath", destination);
        MInstallProcessor processor;
        processor.PerformInstallation(library, &library, nullptr, false);
    });
}
BENCHMARK(InstallPayload)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The whole sequence over the same payload: processor, the bare setup program
// (this benchmark's own file, which has no payload), the uninstall entry and
// the state file.
void InstallSequence(benchmark::State& state)
{
    const MPathMacros macros;
    sequenceMean = RunAgainstTar(state, [&](MLargeResourceLibrary& library, const MString& destination) {
        library.FindSubItem("files")->SetAttribute("destination", destination);
        MRegistration::MInstallationContext context;
        context.Script = &library;
        context.Library = &library;
        context.ProgramPath = MString::FromUTF8(fs::read_symlink("/proc/self/exe").string());
        context.MainPath = destination;
        context.Macros = &macros;
        MInstallProcessor processor;
        MRegistration::PerformInstallation(context, processor, nullptr);
    });
}
BENCHMARK(InstallSequence)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The installer program with the payload, headless, its wizard answered from a
// file (WizardAnswers). Reported against tar and, as "vs_sequence", against the mean of the
// window-less sequence measured before it in the same run.
void InstallWizard(benchmark::State& state)
{
    const Tree& tree = Payload();
    if (tree.program.empty()) {
        state.SkipWithError("the installer could not be made");
        return;
    }
    const std::string answers = bench::PathOf("answers.txt");
    bench::WriteFile(answers, WizardAnswers);
    const fs::path system = bench::PathOf("system");
    const fs::path theirs = bench::PathOf("extracted");
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        fs::remove_all(system / "opt");
        fs::remove_all(system / "var");
        fs::remove_all(theirs);
        fs::create_directories(theirs);
        const double seconds = bench::TimeCommand(
            state, "env -u DISPLAY TARNWICK_WINDOW_SYSTEM=headless TARNWICK_SYSTEM_ROOT='" + system.string()
                + "' TARNWICK_HEADLESS_ANSWERS='" + answers + "' '" + tree.program + "' 2>/dev/null");
        if (!fs::exists(system / "opt" / "Bench" / "large.bin"))
            state.SkipWithError("the wizard did not install");
        state.SetIterationTime(seconds);
        oursSeconds += seconds;
        peerSeconds
            += bench::TimeCommand(state, "tar xjf '" + tree.archive + "' -C '" + theirs.string() + "'");
    }
    bench::ReportAgainstPeer(state, oursSeconds, peerSeconds, tree.size);
    if (sequenceMean > 0 && state.iterations() > 0)
        state.counters["vs_sequence"] = oursSeconds / double(state.iterations()) / sequenceMean;
}
BENCHMARK(InstallWizard)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The installed copy's "setup.exe" without arguments (the uninstaller, headless,
// "Uninstall" from an answers file) removing the wizard's installation, against
// "rm -rf" of a copy of the same tree made in the same round on the same file
// system. The installation and the copy are made outside the timed part.
void UninstallProgram(benchmark::State& state)
{
    const Tree& payload = Payload();
    if (payload.program.empty()) {
        state.SkipWithError("the installer could not be made");
        return;
    }
    const std::string installAnswers = bench::PathOf("answers.txt");
    bench::WriteFile(installAnswers, WizardAnswers);
    const std::string uninstallAnswers = bench::PathOf("uninstall-answers.txt");
    bench::WriteFile(uninstallAnswers, "uninstaller click Uninstall\nnext key Return\n");
    const fs::path system = bench::PathOf("system");
    const fs::path installed = system / "opt" / "Bench";
    const fs::path copy = bench::PathOf("copy");
    fs::create_directories(system / "home" / ".local" / "share" / "Tarnwick");
    const auto headless = [&](const std::string& answers, const fs::path& program) {
        return "env -u DISPLAY TARNWICK_WINDOW_SYSTEM=headless TARNWICK_SYSTEM_ROOT='" + system.string()
            + "' TARNWICK_HEADLESS_ANSWERS='" + answers + "' '" + program.string() + "' 2>>'"
            + bench::PathOf("headless.log") + "'";
    };
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        fs::remove_all(system / "opt");
        fs::remove_all(system / "var");
        fs::remove_all(copy);
        bench::TimeCommand(state, headless(installAnswers, payload.program));
        bench::TimeCommand(state, "cp -a '" + installed.string() + "' '" + copy.string() + "'");
        // The installed copy of the installer stands beside "setup.state", in the installation's main folder.
        fs::path program;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(system))
            if (entry.path().filename() == "setup.state")
                program = entry.path().parent_path() / "setup.exe";
        if (!fs::exists(installed / "large.bin") || !fs::exists(copy / "large.bin") || !fs::exists(program)) {
            state.SkipWithError("the wizard did not install");
            break;
        }
        // Both trees on disk, not only in the page cache: deleting a file whose
        // blocks were never allocated would cost the peer nothing.
        bench::TimeCommand(state, "sync");
        const double seconds = bench::TimeCommand(state, headless(uninstallAnswers, program));
        if (fs::exists(installed / "large.bin") || fs::exists(installed / "a9")) {
            state.SkipWithError("the uninstaller did not remove the installation");
            break;
        }
        state.SetIterationTime(seconds);
        oursSeconds += seconds;
        peerSeconds += bench::TimeCommand(state, "rm -rf '" + copy.string() + "'");
    }
    bench::ReportAgainstPeer(state, oursSeconds, peerSeconds, payload.size);
}
BENCHMARK(UninstallProgram)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
