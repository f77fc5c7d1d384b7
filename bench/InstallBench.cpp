// The install processor writing a payload of about 200 MiB (1,500 files in
// three folder levels and one 64 MiB file; 60 % compressible text, 40 %
// noise; bzip2 items made by the packaging tool) against "tar xjf" of a
// tar.bz2 of the same files, made in the same run, into the same file system.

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

struct Tree {
    std::string library; // the payload
    std::string archive; // the peer's tar.bz2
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
        std::string script = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<install name=\"Bench\">\n"
                             "<files name=\"All\" destination=\"x\">\n<file name=\"large.bin\" op=\"create\" "
                             "source=\"tree/large.bin\"/>\n";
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
        if (std::system(pack.c_str()) != 0 || std::system(tar.c_str()) != 0)
            return Tree();
        t.size = int64_t(big.size()) + int64_t(slice) * (files - 1);
        return t;
    }();
    return tree;
}

// Times install(library, destination) on a fresh payload library in each
// round against "tar xjf" of the same files.
template <typename Install>
void RunAgainstTar(benchmark::State& state, Install install)
{
    const Tree& tree = Payload();
    if (tree.library.empty()) {
        state.SkipWithError("the payload or the archive could not be made");
        return;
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
    RunAgainstTar(state, [&](MLargeResourceLibrary& library, const MString& destination) {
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

} // namespace
