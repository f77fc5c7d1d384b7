/*
 * Times line splitting of generated text two ways: MTextReader decoding it as UTF-8 from an
 * MMemoryStream, against std::getline on an istringstream of the same bytes. Each round counts the
 * lines it gets.
 */
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MTextReader.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// 1000 lines of 40 bytes, some with a stray Latin-1 byte.
std::string Text()
{
    // Every tenth line (i = 0, 10, …) is the 42-byte line containing byte 0xE9, which is not a
    // valid UTF-8 sequence when a space follows it. The other 900 lines are 40 bytes, for 40,200
    // bytes in all.
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += (i % 10 ? "an ordinary line of text for the reader\n"
                        : "caf\xE9 line with a stray byte in the middle\n");
    return text;
}

} // namespace

static void ReadLinesUTF8(benchmark::State& state)
{
    const std::string text = Text();
    for (auto _ : state) {
        // The stream and the reader are rebuilt every round, so their setup is timed and each pass
        // starts at the first byte.
        MMemoryStream stream(text.data(), int32_t(text.size()));
        MTextReader reader;
        reader.Open(stream, "utf8");
        MString line;
        int lines = 0;
        // The loop ends when ReadLine returns false.
        while (reader.ReadLine(line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(ReadLinesUTF8);

// The standard library's line splitting of the same bytes (no decoding).
static void ReadLinesStdGetline(benchmark::State& state)
{
    const std::string text = Text();
    for (auto _ : state) {
        // The istringstream takes its own copy of the text each round, which is part of the peer's
        // timed work.
        std::istringstream in(text);
        std::string line;
        int lines = 0;
        while (std::getline(in, line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(ReadLinesStdGetline);
