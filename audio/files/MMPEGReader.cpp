#include "audio/files/MMPEGReader.h"

#include "audio/files/MAudioFileReaders.h"
#include "audio/files/MChunkReader.h"
#include "audio/files/MSampleBuffer.h"
#include "foundation/core/MStandardErrors.h"
#include "foundation/streams/MStream.h"

#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mp3dec {

int32_t binfile::read(void* bytes, int32_t n)
{
    auto* out = static_cast<uint8_t*>(bytes);
    const int32_t fromAhead = std::min(n, aheadCount_);
    std::memcpy(out, ahead_, size_t(fromAhead));
    std::memmove(ahead_, ahead_ + fromAhead, size_t(aheadCount_ - fromAhead));
    aheadCount_ -= fromAhead;
    int32_t done = fromAhead;
    while (done < n) {
        const int32_t count = rawread(out + done, n - done);
        if (count <= 0)
            break;
        done += count;
    }
    return done;
}

int32_t binfile::peek(void* bytes, int32_t n)
{
    n = std::min(n, int32_t(sizeof(ahead_)));
    while (aheadCount_ < n) {
        const int32_t count = rawread(ahead_ + aheadCount_, n - aheadCount_);
        if (count <= 0)
            break;
        aheadCount_ += count;
    }
    n = std::min(n, aheadCount_);
    std::memcpy(bytes, ahead_, size_t(n));
    return n;
}

// The fixed-size values: the bytes, then their decoding.
bool binfile::peek16be(uint32_t& value)
{
    uint8_t b[2];
    return peek(b, 2) == 2 && ((value = MBigEndian16(b)), true);
}

bool binfile::peek32be(uint32_t& value)
{
    uint8_t b[4];
    return peek(b, 4) == 4 && ((value = MBigEndian32(b)), true);
}

bool binfile::read32be(uint32_t& value)
{
    uint8_t b[4];
    return read(b, 4) == 4 && ((value = MBigEndian32(b)), true);
}

bool binfile::read32le(uint32_t& value)
{
    uint8_t b[4];
    return read(b, 4) == 4 && ((value = MLittleEndian32(b)), true);
}

int64_t binfile::skip(int64_t n)
{
    if (n <= 0)
        return 0;
    const int32_t fromAhead = int32_t(std::min<int64_t>(n, aheadCount_));
    uint8_t discard[16];
    read(discard, fromAhead);
    return fromAhead + (n > fromAhead ? rawskip(n - fromAhead) : 0);
}

bool binfile::eof()
{
    uint8_t byte;
    return peek(&byte, 1) == 0;
}

int64_t binfile::rawskip(int64_t n)
{
    uint8_t discard[4096];
    int64_t done = 0;
    while (done < n) {
        const int32_t count = rawread(discard, int32_t(std::min<int64_t>(n - done, sizeof(discard))));
        if (count <= 0)
            break;
        done += count;
    }
    return done;
}

int32_t binfileMStream::rawread(void* bytes, int32_t n) { return stream_.Read(bytes, n); }

int64_t binfileMStream::rawskip(int64_t n)
{
    MChunkReader reader(stream_);
    n = std::min(n, reader.GetRemaining());
    reader.Skip(n);
    return n;
}

} // namespace mp3dec

namespace {

using mp3dec::binfile;

const char* const BadWAVHeader = "Invalid MPEG header in WAVe file.";
const char* const NoHeader = "Error initializing MPEG decoder.";
const char* const DecodeFailed = "Error decompressing MPEG stream.";

// A bounded window on another input: the RIFF "data" chunk.
class binfileSection : public binfile {
public:
    binfileSection(binfile& file, int64_t length) : file_(file), left_(length) {}

protected:
    int32_t rawread(void* bytes, int32_t n) override
    {
        const int32_t count = file_.read(bytes, int32_t(std::min<int64_t>(n, left_)));
        left_ -= count;
        return count;
    }

private:
    binfile& file_;
    int64_t left_;
};

// The payload of the first audio stream (ids 0xC0 to 0xDF) of an MPEG-1
// system stream, MPEG-2 pack headers accepted. Every packet is read whole
// after its length has been checked against the data; a packet that claims
// more than remains ends the stream.
class MPEGProgramStreamSplitter : public binfile {
public:
    explicit MPEGProgramStreamSplitter(MStream& stream) : reader_(stream) {}

    // Finds the first audio packet; false when there is none.
    bool open() { return NextPacket(); }

protected:
    int32_t rawread(void* bytes, int32_t n) override
    {
        int32_t done = 0;
        while (done < n && (position_ < packet_.size() || NextPacket())) {
            const int32_t count = int32_t(std::min<size_t>(size_t(n - done), packet_.size() - position_));
            std::memcpy(static_cast<uint8_t*>(bytes) + done, packet_.data() + position_, size_t(count));
            position_ += size_t(count);
            done += count;
        }
        return done;
    }

private:
    bool ReadBytes(uint8_t* bytes, int32_t n)
    {
        return reader_.GetRemaining() >= n && reader_.GetStream().Read(bytes, n) == n;
    }

    // Reads packets up to the next one of the audio stream with a payload.
    bool NextPacket()
    {
        MStream& stream = reader_.GetStream();
        uint8_t code[4];
        while (ReadBytes(code, 4)) {
            if (code[0] != 0 || code[1] != 0 || code[2] != 1) {
                // Out of step: look for the next start code one byte on.
                stream.Seek(-3, MSeekCurrent);
                continue;
            }
            const uint8_t id = code[3];
            if (id == 0xBA) {
                uint8_t pack[10];
                if (!ReadBytes(pack, 1))
                    return false;
                if ((pack[0] & 0xC0) == 0x40) { // MPEG-2: 10 bytes and stuffing
                    if (!ReadBytes(pack + 1, 9))
                        return false;
                    reader_.Skip(pack[9] & 7);
                } else if (!ReadBytes(pack + 1, 7)) {
                    return false;
                }
            } else if (id >= 0xBB) {
                uint8_t length[2];
                if (!ReadBytes(length, 2))
                    return false;
                const int32_t size = MBigEndian16(length);
                if (size > reader_.GetRemaining())
                    return false;
                if (id >= 0xC0 && id <= 0xDF && (audioId_ == 0 || id == audioId_)) {
                    packet_.resize(size_t(size));
                    if (!ReadBytes(packet_.data(), size))
                        return false;
                    position_ = PayloadStart();
                    if (position_ < packet_.size()) {
                        audioId_ = id;
                        return true;
                    }
                } else {
                    reader_.Skip(size);
                }
            } // the end code and stray codes below the pack start carry nothing
        }
        return false;
    }

    // The offset of the payload in packet_ after the packet header; the size
    // of the packet when the header does not fit.
    size_t PayloadStart() const
    {
        const size_t size = packet_.size();
        size_t i = 0;
        while (i < size && i < 16 && packet_[i] == 0xFF) // MPEG-1 stuffing
            ++i;
        if (i >= size)
            return size;
        if ((packet_[i] & 0xC0) == 0x80) // MPEG-2 header: flags, header length, fields
            return i + 2 < size ? std::min(size, i + 3 + packet_[i + 2]) : size;
        if ((packet_[i] & 0xC0) == 0x40) // buffer size
            i += 2;
        if (i >= size)
            return size;
        if ((packet_[i] & 0xF0) == 0x20) // presentation time stamp
            i += 5;
        else if ((packet_[i] & 0xF0) == 0x30) // and decoding time stamp
            i += 10;
        else
            i += 1; // 0x0F: no time stamps
        return std::min(i, size);
    }

    MChunkReader reader_;
    std::vector<uint8_t> packet_;
    size_t position_ = 0;
    uint8_t audioId_ = 0;
};

// The decoder reads through the input; it never seeks.
mpg123_ssize_t ReadInput(void* handle, void* bytes, size_t n)
{
    try {
        return static_cast<binfile*>(handle)->read(bytes, int32_t(std::min<size_t>(n, INT32_MAX)));
    } catch (...) {
        return -1; // a stream failure ends decoding like a broken file
    }
}

off_t SeekInput(void*, off_t, int) { return -1; }

struct DecoderDelete {
    void operator()(mpg123_handle* decoder) const { mpg123_delete(decoder); }
};
using Decoder = std::unique_ptr<mpg123_handle, DecoderDelete>;

// A decoder over the input giving interleaved signed 16-bit samples at the
// stream's own rate and channel count.
Decoder OpenDecoder(binfile& input)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    Decoder decoder(mpg123_new(nullptr, nullptr));
    if (!decoder)
        MThrowOutOfMemory();
    mpg123_handle* d = decoder.get();
    mpg123_param(d, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(d);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(d, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(d, ReadInput, SeekInput, nullptr) != MPG123_OK
        || mpg123_open_handle(d, &input) != MPG123_OK)
        MThrowInvalidFileContents(DecodeFailed);
    return decoder;
}

// Skips what precedes the first frame: a RIFF header up to its "data" chunk
// (which becomes the input), an "INFO" block, an ID3v2 tag, or up to 1024
// bytes of junk.
binfile* FindAudio(mp3dec::binfileMStream& file, MStream& stream, std::optional<binfileSection>& section,
                   std::optional<MPEGProgramStreamSplitter>& splitter)
{
    uint32_t magic = 0;
    file.peek32be(magic);
    if (magic == 0x000001BA) {
        // The splitter reads the stream itself, from the start.
        splitter.emplace(stream);
        stream.Seek(0, MSeekBegin);
        if (!splitter->open())
            MThrowInvalidFileContents("MPEG stream header error.");
        return &*splitter;
    }
    if (magic == 0x52494646) { // "RIFF"
        file.skip(12);
        for (;;) {
            uint8_t id[4];
            uint32_t length = 0;
            if (file.read(id, 4) != 4 || !file.read32le(length))
                MThrowInvalidFileContents(BadWAVHeader);
            if (MIsChunkId(id, "data")) {
                section.emplace(file, length);
                return &*section;
            }
            file.skip(length);
        }
    }
    if (magic == 0x494E464F) { // "INFO"
        uint32_t length = 0;
        file.skip(4);
        if (file.read32be(length))
            file.skip(length);
        return &file;
    }
    if (magic >> 8 == 0x494433) { // "ID3"
        uint8_t size[4];
        file.skip(6);
        if (file.read(size, 4) == 4)
            file.skip(int64_t(size[0]) << 21 | int64_t(size[1]) << 14 | int64_t(size[2]) << 7 | size[3]);
        return &file;
    }
    uint32_t sync = 0;
    if (file.peek16be(sync) && sync >= 0xFFF0)
        return &file;
    for (int32_t i = 0; i < 1024 && !file.eof(); ++i) {
        file.skip(1);
        if (file.peek16be(sync) && sync >= 0xFFF0 && sync != 0xFFFF)
            break;
    }
    return &file;
}

// The output rate and channel count of the first frame.
struct OutputFormat {
    long rate = 0;
    int channels = 0;
};

// Reads the first frame's format and keeps it for the whole stream: frames
// of another rate or channel count are resampled, mixed or doubled by the
// decoder, never handed on in their own format.
OutputFormat FixOutputFormat(mpg123_handle* decoder)
{
    OutputFormat format;
    int encoding = 0;
    if (mpg123_getformat(decoder, &format.rate, &format.channels, &encoding) != MPG123_OK
        || (format.channels != 1 && format.channels != 2))
        MThrowInvalidFileContents(DecodeFailed);
    mpg123_format_none(decoder);
    if (mpg123_format(decoder, format.rate, format.channels == 2 ? MPG123_STEREO : MPG123_MONO,
                      MPG123_ENC_SIGNED_16)
        != MPG123_OK)
        MThrowInvalidFileContents(DecodeFailed);
    return format;
}

// Decodes to the end into one growing block of at most 2^31 - 1 bytes. A
// format change the decoder could not convert is refused.
std::unique_ptr<uint8_t[]> DecodeAll(mpg123_handle* decoder, const OutputFormat& format, int64_t estimate,
                                     int32_t& used)
{
    int32_t capacity = int32_t(std::clamp<int64_t>(estimate, 1 << 16, INT32_MAX));
    std::unique_ptr<uint8_t[]> block = MAllocateBytes(capacity);
    used = 0;
    for (;;) {
        if (used == capacity) {
            if (capacity == INT32_MAX)
                MThrowInvalidFileContents(DecodeFailed);
            const auto grown = int32_t(std::min<int64_t>(int64_t(capacity) * 2, INT32_MAX));
            std::unique_ptr<uint8_t[]> larger = MAllocateBytes(grown);
            std::memcpy(larger.get(), block.get(), size_t(used));
            block = std::move(larger);
            capacity = grown;
        }
        size_t done = 0;
        const int result = mpg123_read(decoder, block.get() + used, size_t(capacity - used), &done);
        used += int32_t(done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(decoder, &rate, &channels, &encoding);
            if (rate != format.rate || channels != format.channels || encoding != MPG123_ENC_SIGNED_16)
                MThrowInvalidFileContents(DecodeFailed);
        } else if (result != MPG123_OK) {
            // The end, or a broken frame the decoder cannot get past: keep what was decoded.
            return block;
        }
    }
}

} // namespace

bool MParseMPEGFrameHeader(const uint8_t bytes[4], MMPEGFrameHeader& header)
{
    static constexpr int16_t Bitrates[2][3][15]
        = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
            {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
            {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
           {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
            {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
            {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int32_t Rates[3][3]
        = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    const int32_t versionBits = bytes[1] >> 3 & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int32_t layerBits = bytes[1] >> 1 & 3; // 3 layer I, 2 II, 1 III
    const int32_t bitrateIndex = bytes[2] >> 4;
    const int32_t rateIndex = bytes[2] >> 2 & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    header.version = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
    header.layer = 4 - layerBits;
    header.samplingFrequency = Rates[header.version][rateIndex];
    header.stereo = (bytes[3] >> 6) != 3;
    header.bitrate = Bitrates[header.version == 0 ? 0 : 1][header.layer - 1][bitrateIndex] * 1000;
    return true;
}

void MLoadMPEG(MSampleBuffer& buffer, MStream& stream)
{
    buffer.Free();
    try {
        mp3dec::binfileMStream file(stream);
        std::optional<binfileSection> section;
        std::optional<MPEGProgramStreamSplitter> splitter;
        binfile* input = FindAudio(file, stream, section, splitter);

        uint8_t bytes[4];
        MMPEGFrameHeader header;
        if (input->peek(bytes, 4) != 4 || !MParseMPEGFrameHeader(bytes, header))
            MThrowInvalidFileContents(NoHeader);

        const Decoder decoder = OpenDecoder(*input);
        const OutputFormat format = FixOutputFormat(decoder.get());
        buffer.SetSampleRate(double(format.rate));
        buffer.SetSourceBits(16);

        // The block starts at the size the header's bitrate suggests, with room to spare.
        const int64_t bytesPerSecond = int64_t(format.channels) * 2 * format.rate;
        const int64_t size = stream.GetSize();
        const int64_t estimate = header.bitrate > 0 ? (size * 8 / header.bitrate + 1) * bytesPerSecond * 9 / 8
                                                    : bytesPerSecond * 10;
        int32_t used = 0;
        const std::unique_ptr<uint8_t[]> pcm = DecodeAll(decoder.get(), format, estimate, used);
        buffer.ImportPCM(pcm.get(), used, 16, format.channels, false, 0);
    } catch (...) {
        buffer.Free();
        throw;
    }
}

void MLoadMPEG(MSampleBuffer& buffer, const MString& path) { MLoadFromFile(buffer, path, MLoadMPEG); }
