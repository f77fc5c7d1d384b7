#pragma once

#include "foundation/streams/MStreamBytes.h"
#include "foundation/text/MEncoding.h"

// Reads lines of text from a stream through a codec. Never owns the stream,
// which must outlive the reader.
class MTextReader {
public:
    MTextReader() = default;
    MTextReader(MStream& stream, const MString& codecName) { Open(stream, codecName); }
    ~MTextReader() { Close(); }
    MTextReader(const MTextReader&) = delete;
    MTextReader& operator=(const MTextReader&) = delete;

    // Looks the codec up (an unknown name throws), lets it read its header
    // from the stream, then starts buffering.
    void Open(MStream& stream, const MString& codecName, int32_t bufferSize = 1024);
    // Replaces the codec without touching the buffered bytes.
    void SetCodec(const MString& codecName);
    // False when the data ended before the line had a character.
    bool ReadLine(MString& line);
    void Close();
    bool IsOpen() const { return stream_ != nullptr; }

private:
    MStream* stream_ = nullptr;
    MStreamByteReader reader_;
    const MEncoding::Codec* codec_ = nullptr;
};
