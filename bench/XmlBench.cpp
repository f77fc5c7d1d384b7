// Reading and writing an install-script-like XML document of about 2 MiB
// against xmllint on the same file: parsing against "xmllint --noout",
// parsing and writing indented against "xmllint --format". Both sides read
// the file from disk and write to disk; xmllint's times include starting it.

#include "bench/PeerTools.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/xml/MXMLItem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Tens of thousands of elements with attributes, as an install script lists
// the files of a product.
const std::string& DocumentPath()
{
    static const std::string path = [] {
        std::string xml
            = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<install name=\"Tarnwick Suite\" installationname=\"Tarnwick\" exitconfirm=\"1\">\n";
        char line[512];
        int64_t offset = 0;
        const int64_t target = bench::SizeMiB(2) << 20;
        for (int dir = 0; int64_t(xml.size()) < target; ++dir) {
            std::snprintf(line, sizeof line,
                          "\t<files id=\"group%d\" default=\"1\">\n\t\t<dir name=\"Folder %d\">\n", dir, dir);
            xml += line;
            for (int file = 0; file < 40; ++file) {
                const int64_t size = 1000 + (dir * 7919 + file * 104729) % 900000;
                std::snprintf(line, sizeof line,
                              "\t\t\t<file name=\"Preset %d-%d &amp; more.mpreset\" filestart=\"%lld\" "
                              "filesize=\"%lld\" md5=\"%08X%08X%08X%08X\"/>\n",
                              dir, file, (long long)offset, (long long)size, unsigned(dir * 31 + file),
                              unsigned(file * 17), unsigned(dir), unsigned(size));
                xml += line;
                offset += size;
            }
            std::snprintf(
                line, sizeof line,
                "\t\t</dir>\n\t\t<copy source=\"Folder %d\" target=\"{userdata}/Presets\"/>\n\t</files>\n",
                dir);
            xml += line;
        }
        xml += "</install>\n";
        const std::string p = bench::PathOf("install.xml");
        bench::WriteFile(p, xml);
        return p;
    }();
    return path;
}

int64_t DocumentSize() { return int64_t(bench::ReadFile(DocumentPath()).size()); }

void Load(MXMLItem& item)
{
    MStdFileStream file(MString::FromUTF8(DocumentPath()), MStdFileStream::ModeRead);
    item.LoadFromStream(file);
}

void ParseAgainstXmllint(benchmark::State& state)
{
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        MXMLItem item;
        Load(item);
        benchmark::DoNotOptimize(item.GetChildCount());
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += bench::TimeCommand(state, "xmllint --noout '" + DocumentPath() + "'");
    }
    bench::ReportAgainstPeer(state, ours, peer, DocumentSize());
}
BENCHMARK(ParseAgainstXmllint)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void ParseAndWriteAgainstXmllintFormat(benchmark::State& state)
{
    const std::string ourOutput = bench::PathOf("ours.xml");
    const std::string peerOutput = bench::PathOf("peer.xml");
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        MXMLItem item;
        Load(item);
        MStdFileStream out(MString::FromUTF8(ourOutput),
                           MStdFileStream::ModeWrite | MStdFileStream::ModeCreate);
        item.SaveToStream(out, false, "utf-8");
        out.Close();
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += bench::TimeCommand(state, "xmllint --format '" + DocumentPath() + "' > '" + peerOutput + "'");
    }
    bench::ReportAgainstPeer(state, ours, peer, DocumentSize());
}
BENCHMARK(ParseAndWriteAgainstXmllintFormat)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
