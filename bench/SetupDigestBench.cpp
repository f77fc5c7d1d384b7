// The installer's digest mode on a 500 MiB "setup.dat" (its read, digest,
// ".md5" file and clipboard) against md5sum of the same file in the same run.

#include "bench/PeerTools.h"
#include "foundation/streams/MMemoryStream.h"
#include "setup/modes/MSetupDialogs.h"
#include "setup/modes/MSetupModes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

// The boxes and the progress window of the mode, answered silently; an error ends the benchmark.
class SilentDialogs : public MSetupDialogs {
public:
    class Progress : public MSetupProgress {
    public:
        void SetInfoText(const MString&) override {}
        void SetFileText(const MString&) override {}
        void SetRange(int64_t) override {}
        void SetPosition(int64_t position) override { benchmark::DoNotOptimize(position); }
        void SetCustomStatistics(const MString&) override {}
        void RestartStatistics() override {}
        bool IsCancelled() override { return false; }
    };
    void ShowError(const MString& text) override { throw std::runtime_error(text.ToUTF8()); }
    void ShowInformation(const MString&) override {}
    bool AskQuestion(const MString&) override { return true; }
    int32_t AskQuestionWithIgnore(const MString&) override { return 1; }
    void ShowText(const MString&, const MString&) override {}
    std::unique_ptr<MSetupProgress> OpenProgress(const MString&, const MString&, bool) override
    {
        return std::make_unique<Progress>();
    }
    // The digest mode opens no directory dialog and no window.
    bool ChooseDirectory(const MString&, const MString&, MString&) override { return false; }
    bool RunUninstaller() override { return true; }
    bool RunUpdateManager() override { return true; }
    void RunUpdatePackage(MXMLItem&, MStream&) override {}
};

const std::string& DataFile()
{
    static const std::string path = [] {
        const std::string file = bench::PathOf("setup.dat");
        const std::string chunk = bench::SampleBytes(size_t(1) << 20, 54);
        std::ofstream out(file, std::ios::binary);
        for (int64_t i = 0; i < bench::SizeMiB(500); ++i)
            out.write(chunk.data(), std::streamsize(chunk.size()));
        return file;
    }();
    return path;
}

void DigestMode(benchmark::State& state)
{
    // The clipboard stays inside the process.
    setenv("TARNWICK_WINDOW_SYSTEM", "headless", 0);
    const std::string& path = DataFile();
    MStringList arguments;
    arguments.Add("md5");
    arguments.Add(MString::FromUTF8(path));
    SilentDialogs dialogs;
    double ours = 0, peer = 0;
    for (auto _ : state) {
        MMemoryStream console;
        const auto start = bench::Clock::now();
        MRunDigestMode(arguments, console, dialogs);
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += bench::TimeCommand(state, "md5sum '" + path + "' > /dev/null");
    }
    bench::ReportAgainstPeer(state, ours, peer, bench::SizeMiB(500) << 20);
}
BENCHMARK(DigestMode)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
