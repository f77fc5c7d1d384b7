/*
 * Micro-benchmarks of MString: appending characters one at a time through an appender, comparing
 * two strings that differ only in letter case, and building a string from a constant name three
 * ways.
 */
#include "foundation/text/MString.h"

#include <benchmark/benchmark.h>

#include <string>

static void AppendCharacters(benchmark::State& state)
{
    for (auto _ : state) {
        MString s;
        MStringAppender appender(s);
        // Runs with 64 and with 4096 characters; Flush is called before the length is read.
        for (int i = 0; i < state.range(0); ++i)
            appender.AppendChar(u'x');
        appender.Flush();
        benchmark::DoNotOptimize(s.GetLength());
    }
}
BENCHMARK(AppendCharacters)->Arg(64)->Arg(4096);

static void CompareNoCase(benchmark::State& state)
{
    // The two strings hold the same letters and differ only in case, so == has to look at every
    // character.
    const MString a = MString::FromUTF8("Some XML attribute name");
    const MString b = MString::FromUTF8("some xml attribute NAME");
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(CompareNoCase);

// A constant name borrowed (after the check that it lies in read-only data),
// against the same name copied into an MString and into a std::string.
static void LiteralBorrowed(benchmark::State& state)
{
    for (auto _ : state) {
        const MString s("window-state");
        benchmark::DoNotOptimize(s.GetData());
    }
}
BENCHMARK(LiteralBorrowed);

static void LiteralCopied(benchmark::State& state)
{
    const char* text = "window-state";
    // Passing the pointer through DoNotOptimize hides from the compiler that it points at the
    // literal, so construction works from an opaque pointer.
    benchmark::DoNotOptimize(text);
    for (auto _ : state) {
        const MString s(text);
        benchmark::DoNotOptimize(s.GetData());
    }
}
BENCHMARK(LiteralCopied);

static void LiteralStdString(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string s("window-state");
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(LiteralStdString);
