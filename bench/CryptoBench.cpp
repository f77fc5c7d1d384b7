// Big-integer exponentiation and Blowfish-CBC throughput, each beside its peer
// measured in the same run: python3's pow on the same numbers, and the openssl
// command line enciphering the same bytes. The peers run as child processes,
// timed by the benchmark (manual time); compare the per-iteration times.
#include "foundation/crypto/MBigInteger.h"
#include "foundation/crypto/MBlowfishStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MRandom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// This is the scratch folder for the peers' scripts, outputs and input file, below the system's
// temporary folder.
const std::filesystem::path workFolder = std::filesystem::temp_directory_path() / "tarnwick-crypto-bench";

// Builds a number of digits 32-bit words from the high halves of random values. Setting the top
// bit of the last word makes its length exactly digits * 32 bits, so 64 digits give 2048 bits.
MBigInteger RandomNumber(MRandom64& random, int32_t digits, bool odd)
{
    MBigInteger n;
    n.Allocate(digits);
    for (int32_t i = 0; i < digits; ++i)
        n.GetDigits()[i] = uint32_t(random.Next() >> 32);
    n.GetDigits()[digits - 1] |= 0x80000000u;
    if (odd)
        n.GetDigits()[0] |= 1;
    return n;
}

std::string Hex(const MBigInteger& n)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Words go most significant first, each as eight hex digits with leading zeros; for example,
    // word 0x80000001 gives "80000001".
    for (int32_t i = n.GetLength() - 1; i >= 0; --i)
        for (int shift = 28; shift >= 0; shift -= 4)
            hex.push_back(digits[(n.GetDigits()[i] >> shift) & 15]);
    return hex;
}

struct ModExpOperands {
    MBigInteger x, e, m;
};

const ModExpOperands& Operands()
{
    static const ModExpOperands operands = [] {
        // The seed is fixed, so both sides get the same operands on every run.
        MRandom64 random(2048);
        ModExpOperands o;
        o.m = RandomNumber(random, 64, true);
        // 63 words is 2016 bits, below m's 2048 bits, so x < m.
        o.x = RandomNumber(random, 63, false);
        o.e = RandomNumber(random, 64, false);
        return o;
    }();
    return operands;
}

// Runs a shell command and returns its wall time in seconds, or a negative value when it fails.
double TimeCommand(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The wall time includes the shell and process start; any non-zero exit becomes -1.
    return status == 0 ? elapsed.count() : -1.0;
}

void ModExp2048(benchmark::State& state)
{
    const ModExpOperands& o = Operands();
    MBigInteger result;
    for (auto _ : state) {
        result.ModExp(o.x, o.e, o.m);
        benchmark::DoNotOptimize(result.GetDigits());
    }
}
BENCHMARK(ModExp2048)->Unit(benchmark::kMillisecond);

// python3's pow on the same numbers; its own loop of 20 calls, reported per call.
void ModExp2048PythonPow(benchmark::State& state)
{
    const ModExpOperands& o = Operands();
    std::filesystem::create_directories(workFolder);
    const std::filesystem::path script = workFolder / "pow.py";
    // The operands go in as hex literals. The 20-call loop and its average keep interpreter start
    // out of the reported time.
    std::ofstream(script) << "import time\n"
                          << "x, e, m = 0x" << Hex(o.x) << ", 0x" << Hex(o.e) << ", 0x" << Hex(o.m) << "\n"
                          << "start = time.perf_counter()\n"
                          << "for _ in range(20):\n    pow(x, e, m)\n"
                          << "print((time.perf_counter() - start) / 20)\n";
    const std::filesystem::path output = workFolder / "pow.txt";
    for (auto _ : state) {
        if (std::system(("/usr/bin/python3 '" + script.string() + "' > '" + output.string() + "'").c_str())
            != 0) {
            state.SkipWithError("python3 failed");
            return;
        }
        double seconds = 0;
        // The per-call seconds printed by the script become the iteration time; if the file cannot
        // be read, seconds stays 0.
        std::ifstream(output) >> seconds;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(ModExp2048PythonPow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// 64 << 20 = 67,108,864 bytes, exactly 1024 writes of 64 KiB.
constexpr int32_t blowfishBytes = 64 << 20;

const std::vector<char>& BlowfishInput()
{
    static const std::vector<char> bytes = [] {
        std::vector<char> b(blowfishBytes);
        MRandom64 random(64);
        for (char& c : b)
            c = char(random.Next() >> 56);
        return b;
    }();
    return bytes;
}

// These are the same sixteen bytes as the key array in BlowfishCBC64MiB, written in hex for
// openssl's -K.
const char blowfishKeyHex[] = "000102030405060708090a0b0c0d0e0f";

void BlowfishCBC64MiB(benchmark::State& state)
{
    const std::vector<char>& input = BlowfishInput();
    MMemoryStream output(blowfishBytes);
    const uint8_t key[MBlowfishStream::KeySize] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (auto _ : state) {
        // Rewinding reuses one output buffer. A new stream and key on each iteration restart the
        // chain, and the key setup is timed too.
        output.Rewind();
        MBlowfishStream stream(output);
        stream.SetKeyFromBytes(key);
        // Written as a file copy would: 64 KiB at a time.
        for (int32_t at = 0; at < blowfishBytes; at += 65536)
            stream.Write(input.data() + at, 65536);
        // Finish runs after the last write and inside the timed loop.
        stream.Finish();
        benchmark::DoNotOptimize(output.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * blowfishBytes);
}
BENCHMARK(BlowfishCBC64MiB)->Unit(benchmark::kMillisecond);

void BlowfishCBC64MiBOpenssl(benchmark::State& state)
{
    std::filesystem::create_directories(workFolder);
    const std::filesystem::path file = workFolder / "blowfish.bin";
    std::ofstream(file, std::ios::binary).write(BlowfishInput().data(), blowfishBytes);
    const std::string command
        = std::string("openssl enc -bf-cbc -provider legacy -provider default -nopad -K ") + blowfishKeyHex
        + " -iv 0000000000000000 -in '" + file.string() + "' -out /dev/null";
    for (auto _ : state) {
        const double seconds = TimeCommand(command);
        if (seconds < 0) {
            state.SkipWithError("openssl enc failed");
            return;
        }
        // Unlike the python peer's, this time covers process start and reading the input file.
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * blowfishBytes);
    std::filesystem::remove(file);
}
BENCHMARK(BlowfishCBC64MiBOpenssl)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
