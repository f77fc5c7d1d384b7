#pragma once

// Support for benchmarks that measure a peer tool on the same data in the
// same run: test files in a temporary directory, reproducible sample bytes,
// and the wall time of a peer command.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The data size in MiB: the default, or TARNWICK_BENCH_MIB for a shorter run.
inline int64_t SizeMiB(int64_t defaultMiB)
{
    const char* text = std::getenv("TARNWICK_BENCH_MIB");
    const int64_t n = text ? std::atoll(text) : 0;
    return n > 0 ? n : defaultMiB;
}

// A directory of this run's files, removed when the program ends.
inline const std::filesystem::path& WorkDirectory()
{
    struct Directory {
        Directory()
        {
            path = std::filesystem::temp_directory_path()
                / ("tarnwick-bench-" + std::to_string(std::random_device()()));
            std::filesystem::create_directories(path);
        }
        ~Directory()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static Directory directory;
    return directory.path;
}

inline std::string PathOf(const std::string& name) { return (WorkDirectory() / name).string(); }

// The system and per-user folders (where preset and state files live) inside the run's directory.
inline void UseSandboxFolders()
{
    static const bool once = [] {
        const std::string root = PathOf("system");
        setenv("TARNWICK_SYSTEM_ROOT", root.c_str(), 1);
        setenv("HOME", (root + "/home").c_str(), 1);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            unsetenv(name);
        return true;
    }();
    (void)once;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reproducible bytes: runs of text between runs of noise, noisePercent of
// the runs being noise.
inline std::string SampleBytes(size_t size, int noisePercent)
{
    static const char text[] = "<preset name=\"Warm pad\" gain=\"0.75\"/> the quick brown fox 0123456789\n";
    std::string bytes(size, '\0');
    uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (size_t at = 0; at < size;) {
        const size_t run = std::min<size_t>(size - at, 64 + next() % 4096);
        const bool noise = int(next() % 100) < noisePercent;
        for (size_t i = 0; i < run; ++i)
            bytes[at + i] = noise ? char(next() >> 24) : text[(at + i) % (sizeof text - 1)];
        at += run;
    }
    return bytes;
}

// The wall time of a shell command, or a skipped benchmark when it fails.
inline double TimeCommand(benchmark::State& state, const std::string& command)
{
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        state.SkipWithError(("peer command failed: " + command).c_str());
    return SecondsSince(start);
}

// The seconds a python3 program reports for its own timed part (its last
// output line); the program gets the path as its one argument.
inline double PythonReportedSeconds(benchmark::State& state, const std::string& interpreter,
                                    const std::string& program, const std::string& path)
{
    const std::string out = PathOf("python-seconds.txt");
    TimeCommand(state, interpreter + " -c '" + program + "' '" + path + "' > '" + out + "'");
    return std::atof(ReadFile(out).c_str());
}

// Reports both sides: the seconds of each run and our throughput relative to
// the peer's (above 1: faster than the peer).
inline void ReportAgainstPeer(benchmark::State& state, double ours, double peer, int64_t bytes)
{
    const double runs = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["ours_s"] = ours / runs;
    state.counters["peer_s"] = peer / runs;
    state.counters["ratio"] = ours > 0 ? peer / ours : 0;
}

} // namespace bench
