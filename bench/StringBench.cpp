#include "foundation/text/MString.h"

#include <benchmark/benchmark.h>

static void AppendCharacters(benchmark::State& state)
{
    for (auto _ : state) {
        MString s;
        MStringAppender appender(s);
        for (int i = 0; i < state.range(0); ++i)
            appender.AppendChar(u'x');
        appender.Flush();
        benchmark::DoNotOptimize(s.GetLength());
    }
}
BENCHMARK(AppendCharacters)->Arg(64)->Arg(4096);

static void CompareNoCase(benchmark::State& state)
{
    const MString a = MString::FromUTF8("Some XML attribute name");
    const MString b = MString::FromUTF8("some xml attribute NAME");
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(CompareNoCase);
