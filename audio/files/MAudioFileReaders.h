#pragma once

#include "audio/files/MChunkReader.h"

#include <cstdint>
#include <memory>

class MSampleBuffer;
class MStream;
class MString;

// Loads the file by its extension: "mp3", "flac", "wav", "aif…" and "maf"
// go to their reader, whose failure reaches the caller; any other extension
// tries WAV, AIFF, MAF, FLAC and, for "mpg" and "mpeg" only, MPEG in turn,
// and raises "Unknown audio format {0}." (code 0) when none reads it. A file
// that loads without samples raises "Empty audio file." (code 0).
void MLoadAudioFile(MSampleBuffer& buffer, const MString& path);

// Frees the buffer, opens the path for reading and runs the stream reader on
// it; the file is closed on every way out.
void MLoadFromFile(MSampleBuffer& buffer, const MString& path, void (*load)(MSampleBuffer&, MStream&));

// Each reader frees the buffer first and fills it with the file's channels
// (at most 8), length, rate and source notes. A file whose contents do not
// fit the format raises "Invalid file contents. " followed by the reason
// (code 256); the buffer is then left empty. The path forms open the file
// for reading and close it on every way out.
void MLoadWAV(MSampleBuffer& buffer, const MString& path);
void MLoadWAV(MSampleBuffer& buffer, MStream& stream);
// AIFF only; compressed AIFC files are refused.
void MLoadAIFF(MSampleBuffer& buffer, const MString& path);
void MLoadAIFF(MSampleBuffer& buffer, MStream& stream);
// The framework's own format: a 60-byte header, then planar 32-bit samples
// that stand for sample * peak / 2147483647.
void MLoadMAF(MSampleBuffer& buffer, const MString& path);
void MLoadMAF(MSampleBuffer& buffer, MStream& stream);

// A RIFF WAVE stream of integer or IEEE float PCM, read as a header up to the
// first sample byte and then the samples of the data chunk.
class MWAVReader {
public:
    explicit MWAVReader(MStream& stream) : reader_(stream) {}

    void ReadHeader();
    void ReadSamples(MSampleBuffer& buffer);
    bool IsFloat() const { return format_ == 1; }

private:
    MChunkReader reader_;
    int32_t format_ = 0; // 0 integer PCM, 1 IEEE float
    int32_t channels_ = 0;
    int32_t bits_ = 0;
    int32_t dataSize_ = 0;
    int32_t bytesLeft_ = 0;
    int32_t sampleRate_ = 0;
    std::unique_ptr<uint8_t[]> bytes_; // the samples on their way through conversion
};
