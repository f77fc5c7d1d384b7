#pragma once

#include <cstdint>

class MSampleBuffer;
class MStream;
class MString;

// Decodes MPEG-1/2 audio (layers I to III), also inside a RIFF WAVE data
// chunk, behind an ID3v2 tag or a little leading junk, and the first audio
// stream of an MPEG-1/2 program stream, to 16-bit samples at the stream's own
// rate and channel count. Errors: "Invalid file contents. " followed by the
// reason (code 256); the buffer is then left empty.
void MLoadMPEG(MSampleBuffer& buffer, const MString& path);
void MLoadMPEG(MSampleBuffer& buffer, MStream& stream);

// One MPEG audio frame header.
struct MMPEGFrameHeader {
    int32_t layer = 0; // 1, 2 or 3
    int32_t version = 0; // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
    int32_t samplingFrequency = 0; // Hz
    bool stereo = false; // any mode but single channel
    int32_t bitrate = 0; // bits per second; 0 for a free-format stream
};

// Parses the four header bytes; false when they are no valid frame header.
bool MParseMPEGFrameHeader(const uint8_t bytes[4], MMPEGFrameHeader& header);

namespace mp3dec {

// The decoder's input: a byte source with a small look-ahead, so that every
// kind of input (file, section, program-stream audio) can be peeked.
class binfile {
public:
    virtual ~binfile() = default;

    // Up to n bytes; fewer only at the end.
    int32_t read(void* bytes, int32_t n);
    // Up to n (at most 16) bytes without consuming them.
    int32_t peek(void* bytes, int32_t n);
    // The next 2 or 4 bytes big-endian; false when fewer remain.
    bool peek16be(uint32_t& value);
    bool peek32be(uint32_t& value);
    bool readbyte(uint8_t& value) { return read(&value, 1) == 1; }
    bool read32be(uint32_t& value);
    bool read32le(uint32_t& value);
    // Moves n bytes on, stopping at the end; returns the number skipped.
    int64_t skip(int64_t n);
    bool eof();

protected:
    virtual int32_t rawread(void* bytes, int32_t n) = 0;
    // Reads and discards by default.
    virtual int64_t rawskip(int64_t n);

private:
    uint8_t ahead_[16] = {};
    int32_t aheadCount_ = 0;
};

// A stream as the decoder's input; the stream is not owned.
class binfileMStream : public binfile {
public:
    explicit binfileMStream(MStream& stream) : stream_(stream) {}

protected:
    int32_t rawread(void* bytes, int32_t n) override;
    int64_t rawskip(int64_t n) override;

private:
    MStream& stream_;
};

} // namespace mp3dec
