// Extracting every item of a self-extracting payload (bzip2 items) through
// MSfx and MLargeResourceLibrary into a null stream, against "bzip2 -dc" of
// the same item files in the same run.

#include "bench/PeerTools.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItemIterator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ItemCount = 8;

// Discards what it is given but counts it, so the extracted size can be checked against
// Payload::size.
class NullStream : public MStream {
public:
    void Write(const void*, int32_t count) override { written += count; }
    bool IsOpen() override { return true; }
    int64_t written = 0;
};

struct Payload {
    std::string program; // stub, library, trailer
    std::vector<std::string> itemFiles; // the bzip2 files, for the peer
    int64_t size = 0; // uncompressed bytes of all items
};

// Appends the low `bytes` bytes of value, least significant first: 0x0102 with 4 bytes gives 02 01
// 00 00.
void AppendLittleEndian(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i)));
}

// About 200 MiB of items, half text and half noise, each compressed by the bzip2 command.
const Payload& PayloadFile()
{
    // Built once, on the first call, and shared by every later call in the process.
    static const Payload payload = [] {
        Payload p;
        // With the default 200 MiB, each of the 8 items is 26,214,400 bytes.
        const int64_t itemSize = (bench::SizeMiB(200) << 20) / ItemCount;
        std::string body;
        std::string directory = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<install>\n";
        for (int i = 0; i < ItemCount; ++i) {
            const std::string raw = bench::PathOf("item" + std::to_string(i));
            std::string bytes = bench::SampleBytes(size_t(itemSize), 50);
            bytes[0] = char(i); // items differ
            bench::WriteFile(raw, bytes);
            // bzip2 -f replaces the raw file with a .bz2 one; a failure returns an empty Payload,
            // whose empty program ExtractPayload checks.
            if (std::system(("bzip2 -9 -f '" + raw + "'").c_str()) != 0)
                return Payload();
            p.itemFiles.push_back(raw + ".bz2");
            // filestart is the compressed item's offset within the body; filesize is its
            // uncompressed size.
            directory += "\t<file filestart=\"" + std::to_string(body.size()) + "\" filesize=\""
                + std::to_string(bytes.size()) + "\"/>\n";
            body += bench::ReadFile(raw + ".bz2");
            p.size += int64_t(bytes.size());
        }
        directory += "</install>\n";
        MMD5Stream md5;
        md5.Write(directory.data(), int32_t(directory.size()));
        md5.Finish();
        MMemoryStream digest;
        md5.WriteDigest(digest);

        // The file is the stub, then the library (items, directory, 16-byte digest of the
        // directory, 8-byte directory size, 4-byte flags), then the marker and 8-byte library
        // size.
        std::string file = "stub program bytes";
        const size_t start = file.size();
        file += body + directory + std::string(reinterpret_cast<const char*>(digest.GetData()), 16);
        AppendLittleEndian(file, directory.size(), 8);
        AppendLittleEndian(file, 1 | 4, 4); // bzip2 items, plain directory
        // Counts everything after the stub up to the flags, not the marker or this size field.
        const uint64_t librarySize = file.size() - start;
        file += "MSFXMSFX";
        AppendLittleEndian(file, librarySize, 8);
        p.program = bench::PathOf("setup");
        bench::WriteFile(p.program, file);
        return p;
    }();
    return payload;
}

void ExtractPayload(benchmark::State& state)
{
    const Payload& payload = PayloadFile();
    if (payload.program.empty()) {
        state.SkipWithError("bzip2 could not make the items");
        return;
    }
    std::string files;
    for (const std::string& f : payload.itemFiles)
        files += " '" + f + "'";
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        // Opening the program and its library is inside the timed part.
        MSfx sfx(MString::FromUTF8(payload.program));
        MLargeResourceLibrary library;
        library.Open(sfx);
        NullStream null;
        MXMLItemIterator it(&library, "file");
        while (MXMLItem* element = it.Next()) {
            std::unique_ptr<MLargeResourceLibraryStream> item(library.OpenItem(*element));
            item->CopyToLargeBlocks(null);
        }
        if (null.written != payload.size)
            state.SkipWithError("short extraction");
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        // The peer's time includes starting bzip2 and reading the item files it is given.
        peer += bench::TimeCommand(state, "bzip2 -dc" + files + " > /dev/null");
    }
    bench::ReportAgainstPeer(state, ours, peer, payload.size);
}
BENCHMARK(ExtractPayload)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
