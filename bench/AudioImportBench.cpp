// Loading the 1-second 44.1 kHz stereo Layer III fixture and the 16-bit
// stereo FLAC fixture into a sample buffer, against the two libraries driven
// directly: libmpg123 decoding the file's bytes from memory into one growing
// block, and libFLAC's file decoder with a write callback that only copies
// the samples. The difference is the input adapter, the collection and the
// conversion to floats. As in the WAV benchmark, the C library's heap keeps
// freed blocks for every contender alike, so that fresh pages of the larger
// blocks do not turn the comparison into one of page faults.

#include "audio/files/MFLACReader.h"
#include "audio/files/MMPEGReader.h"
#include "audio/files/MSampleBuffer.h"
#include "foundation/text/MString.h"

#include <FLAC/stream_decoder.h>
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

const bool heapKeepsBlocks
    = [] { return mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1; }();

const std::string DataDir = std::string(TARNWICK_BENCH_DIR) + "/../tests/data/audio/";
const std::string MPEGFile = DataDir + "sine44k_l3.mp3";
const std::string FLACFile = DataDir + "flac_16bit_44100.flac";

void LoadMPEG(benchmark::State& state)
{
    const MString path = MString::FromUTF8(MPEGFile);
    MSampleBuffer buffer;
    benchmark::DoNotOptimize(heapKeepsBlocks);
    for (auto _ : state) {
        MLoadMPEG(buffer, path);
        benchmark::DoNotOptimize(buffer.GetChannel(0));
    }
}

void LibMPG123(benchmark::State& state)
{
    mpg123_init();
    for (auto _ : state) {
        std::ifstream in(MPEGFile, std::ios::binary);
        const std::vector<unsigned char> bytes {std::istreambuf_iterator<char>(in),
                                                std::istreambuf_iterator<char>()};
        mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
        mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(decoder);
        mpg123_format(decoder, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(decoder);
        mpg123_feed(decoder, bytes.data(), bytes.size());
        std::vector<unsigned char> pcm(1 << 16);
        size_t used = 0;
        for (;;) {
            if (used == pcm.size())
                pcm.resize(pcm.size() * 2);
            size_t done = 0;
            const int result = mpg123_read(decoder, pcm.data() + used, pcm.size() - used, &done);
            used += done;
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_delete(decoder);
        benchmark::DoNotOptimize(pcm.data());
        benchmark::DoNotOptimize(used);
    }
}

void LoadFLAC(benchmark::State& state)
{
    const MString path = MString::FromUTF8(FLACFile);
    MSampleBuffer buffer;
    for (auto _ : state) {
        MLoadFLAC(buffer, path);
        benchmark::DoNotOptimize(buffer.GetChannel(0));
    }
}

FLAC__StreamDecoderWriteStatus CopySamples(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                           const FLAC__int32* const channels[], void* data)
{
    auto& samples = *static_cast<std::vector<FLAC__int32>*>(data);
    for (unsigned c = 0; c < frame->header.channels; ++c)
        samples.insert(samples.end(), channels[c], channels[c] + frame->header.blocksize);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void IgnoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

void LibFLAC(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<FLAC__int32> samples;
        FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
        FLAC__stream_decoder_set_md5_checking(decoder, true);
        FLAC__stream_decoder_init_file(decoder, FLACFile.c_str(), CopySamples, nullptr, IgnoreError,
                                       &samples);
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
        FLAC__stream_decoder_delete(decoder);
        benchmark::DoNotOptimize(samples.data());
    }
}

} // namespace

BENCHMARK(LoadMPEG)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibMPG123)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadFLAC)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibFLAC)->Unit(benchmark::kMicrosecond);
