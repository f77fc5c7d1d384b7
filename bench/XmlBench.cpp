// Reading and writing an install-script-like XML document of about 2 MiB
// against xmllint on the same file: parsing against "xmllint --noout",
// parsing and writing indented against "xmllint --format". Both sides read
// the file from disk and write to disk; xmllint's times include starting it.
// Besides, an element whose text comes in 80,000 pieces between child
// elements against the same pieces each inside its own child.

#include "bench/PeerTools.h"
#include "foundation/streams/MMemoryStream.h"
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

// Two documents of the same size: "<r>piece0 <e/>  piece1 <e/>  ...</r>"
// (one text of 80,000 pieces) and "<r><e>piece0</e><e>piece1</e>...</r>".
std::string PiecesDocument(bool textInside)
{
    std::string xml = "<r>";
    for (int i = 0; i < 80000; ++i) {
        const std::string piece = "piece" + std::to_string(i);
        xml += textInside ? "<e>" + piece + "</e>" : piece + " <e/>  ";
    }
    return xml + "</r>";
}

double SecondsToParse(const std::string& xml)
{
    const auto start = bench::Clock::now();
    MMemoryStream stream(xml.data(), int32_t(xml.size()));
    MXMLItem item;
    item.LoadFromStream(stream);
    benchmark::DoNotOptimize(item.GetChildCount());
    return bench::SecondsSince(start);
}

// ratio: the time of the pieces over the time of the texts inside (goal: at most 1.5).
void TextPiecesAgainstTextInsideElements(benchmark::State& state)
{
    const std::string pieces = PiecesDocument(false), inside = PiecesDocument(true);
    // One untimed parse of each first, so neither pays for the allocator's first growth.
    SecondsToParse(pieces);
    SecondsToParse(inside);
    double piecesSeconds = 0, insideSeconds = 0;
    for (auto _ : state) {
        const double seconds = SecondsToParse(pieces);
        state.SetIterationTime(seconds);
        piecesSeconds += seconds;
        insideSeconds += SecondsToParse(inside);
    }
    const double runs = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pieces.size()));
    state.counters["pieces_s"] = piecesSeconds / runs;
    state.counters["inside_s"] = insideSeconds / runs;
    state.counters["ratio"] = insideSeconds > 0 ? piecesSeconds / insideSeconds : 0;
}
BENCHMARK(TextPiecesAgainstTextInsideElements)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
