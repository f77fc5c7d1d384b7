#pragma once

#include "foundation/streams/MStreamBytes.h"
#include "foundation/text/MEncoding.h"

// Writes text to a stream through a codec, buffered. Never owns the stream;
// everything written reaches it when the writer is closed or destroyed
// (Close reports a failing write; the destructor cannot).
class MTextWriter {
public:
    MTextWriter() = default;
    MTextWriter(MStream& stream, const MString& codecName) { Open(stream, codecName); }
    ~MTextWriter();
    MTextWriter(const MTextWriter&) = delete;
    MTextWriter& operator=(const MTextWriter&) = delete;

    // Looks the codec up (an unknown name throws) and lets it write its header.
    void Open(MStream& stream, const MString& codecName);
    void WriteString(const MString& text);
    // The text and one line feed.
    void WriteLine(const MString& text);
    // Flushes, then forgets the stream and the codec.
    void Close();
    bool IsOpen() const { return stream_ != nullptr; }

private:
    MStream* stream_ = nullptr;
    MStreamByteWriter writer_;
    const MEncoding::Codec* codec_ = nullptr;
};
