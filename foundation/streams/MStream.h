#pragma once

#include "foundation/core/MBuffer.h"
#include "foundation/core/MObject.h"
#include "foundation/text/MString.h"

#include <cstdint>

// How a line read into a byte buffer ended.
enum MStreamReadLineResult : int32_t {
    MStreamLineComplete = 0, // a line feed or zero byte ended it, or the data after a stored byte
    MStreamLineContinues = 1, // the buffer filled up; the rest follows in the next call
    MStreamLineEndOfData = 2, // the stream ended before any byte was stored
};

// Seek origins, numbered as the runtime library's SEEK_SET, SEEK_CUR, SEEK_END.
enum MSeekOrigin : int32_t {
    MSeekBegin = 0,
    MSeekCurrent = 1,
    MSeekEnd = 2,
};

// The byte-stream interface. A derived stream overrides what it supports;
// every other optional operation throws "not implemented" (code 1).
// Counts are 32-bit, positions and sizes 64-bit; multi-byte values are little-endian.
class MStream : public MObject {
public:
    ~MStream() override = default;

    virtual MStream* GetSubStream();
    virtual void Write(const void* bytes, int32_t count);
    // Writes count zero bytes through Write.
    virtual void WriteFill(int32_t count);
    // Returns the bytes read; fewer than count only at the end of the data.
    virtual int32_t Read(void* buffer, int32_t count);
    // Stores at most size - 1 bytes of the next line and a terminating zero;
    // carriage returns are dropped, the line feed is not stored.
    virtual MStreamReadLineResult ReadLine(char* buffer, int32_t size);
    // The string's UTF-8 bytes.
    virtual void WriteString(const MString& text);
    // WriteString, then a line feed.
    virtual void WriteLine(const MString& text);
    // The default seeks forward only, by reading and discarding.
    virtual void Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEndOfStream();
    // Cuts the stream at the current position.
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    void Rewind() { Seek(0, MSeekBegin); }
    void SeekToEnd() { Seek(0, MSeekEnd); }

    // Typed reads throw "Could not read required data from stream." on a short read.
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    void ReadExact(void* buffer, int32_t count);
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    // One Read of as many bytes as the buffer holds; returns the count.
    int32_t ReadBuffer(MBuffer& buffer);
    void WriteBuffer(const MBuffer& buffer);

    // Lines and whole text are read as UTF-8; a byte that is not part of a
    // well-formed sequence stays one character of its own (MDecodeUTF8Lossless).
    bool TryLoadLine(MString& line);
    MString LoadLine();
    // The rest of the stream; zero bytes become line feeds and control
    // characters other than tab and line feed are removed.
    MString ReadAllText(bool fromStart);
    // The whole stream as upper-case hexadecimal text.
    MString ReadAllHex();
    // Writes the bytes the hexadecimal text spells; a trailing odd digit is ignored.
    void WriteHex(const MString& text);
    // The rest of this stream into the target, in 4096-byte chunks.
    void CopyTo(MStream& target);
    // The same in 1 MiB chunks.
    void CopyToLargeBlocks(MStream& target);
};

// Reverses the byte order of every element of an array of element size 2, 3
// or 4 in place; other sizes leave the bytes unchanged.
void MSwapByteOrder(void* bytes, int32_t byteCount, int32_t elementSize);

// Where a seek's offset counts from: 0, the position or the size; an
// unknown origin throws "Invalid seek origin.".
int64_t MSeekOriginBase(int64_t position, int64_t size, int32_t origin);
// The target of a seek within 0..size, for streams that clamp rather than
// fail; an unknown origin throws "Invalid seek origin.".
int64_t MClampedSeekTarget(int64_t position, int64_t size, int64_t offset, int32_t origin);

// "Could not read required data from stream." (code 256).
[[noreturn]] void MThrowStreamReadError();
// "Service \"{0}\" is not implemented." with the operation's phrase (code 1).
[[noreturn]] void MThrowNotImplemented(const MString& phrase);
// "Invalid seek origin." (code 2).
[[noreturn]] void MThrowInvalidSeekOrigin();
