#pragma once

#include "foundation/streams/MStream.h"

#include <cstdio>

// A file read and written through the runtime library's buffered file
// functions. Paths cross into the system as UTF-8; offsets are 64-bit.
class MStdFileStream : public MStream {
public:
    // Open-mode flags: 1 read, 2 write (read and write an existing file),
    // 4 create (with 2: an existing file is replaced).
    static constexpr uint32_t ModeRead = 1;
    static constexpr uint32_t ModeWrite = 2;
    static constexpr uint32_t ModeCreate = 4;
    // With write and create: a symbolic link at the path is never followed
    // nor replaced, and only a regular file is truncated; the open throws.
    // With write alone: only an existing regular file, never through a link.
    // With read alone: only a regular file is opened, and a FIFO never blocks.
    static constexpr uint32_t ModeNoFollow = 8;

    MStdFileStream() = default;
    MStdFileStream(const MString& path, uint32_t flags) { Open(path, flags); }
    ~MStdFileStream() override;
    MStdFileStream(const MStdFileStream&) = delete;
    MStdFileStream& operator=(const MStdFileStream&) = delete;

    // An empty path reopens the path of the last open.
    void Open(const MString& path, uint32_t flags);
    void OpenCreate(const MString& path) { Open(path, ModeWrite | ModeCreate); }
    // Opens for writing at the end; a missing file is created empty, an existing
    // one that cannot be opened for writing is left as it is (the open throws).
    // Flags may add ModeNoFollow.
    void OpenAppend(const MString& path, uint32_t flags = 0);
    // The permission bits, set through the open file (never a path that may
    // lead elsewhere by now); throws the file error of the path.
    void SetFileMode(unsigned mode);
    // No other user could have written the open file: it is no link and
    // belongs to the runner or the administrator, and only its owner may
    // write it. Judged through the handle, so the file judged is the one read.
    bool IsPrivateToRunner() const;
    // Throws when bytes still buffered cannot be written; the file is closed anyway.
    virtual void Close();
    const MString& GetPath() const { return path_; }

    void Write(const void* bytes, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    // Compares the position with the size the file had when it was opened.
    bool IsEndOfStream() override;
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override { return readHandle_ || writeHandle_; }

protected:
    void CheckOpen() const;

    MString path_;
    std::FILE* readHandle_ = nullptr;
    std::FILE* writeHandle_ = nullptr;
    int64_t sizeAtOpen_ = 0;
    bool writable_ = false; // opened for writing, so there is something to flush

private:
    // One handle used both ways must be repositioned between reading and writing.
    enum class Direction { None, Reading, Writing };
    void Turn(Direction direction);

    Direction direction_ = Direction::None;
};

// "File \"{0}\" could not be created. ..." (code 257) for the path.
[[noreturn]] void MThrowFileNotCreated(const MString& path);
// "Could not perform file seek." (code 256).
[[noreturn]] void MThrowFileSeekFailed();
