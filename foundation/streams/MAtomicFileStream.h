#pragma once

#include "foundation/streams/MStdFileStream.h"

#include <string>

// A file written as a whole. The bytes go into a temporary file beside the
// path; Commit flushes it to disk and renames it over the path, so a reader,
// a crash or a full disk finds the old file or the new one, never a part.
// Destroyed without Commit, the temporary file is removed and the old file
// stays. Errors name the path, not the temporary file.
class MAtomicFileStream : public MStdFileStream {
public:
    explicit MAtomicFileStream(const MString& path);
    ~MAtomicFileStream() override;

    // Throws the stream's error when the bytes cannot be written or the file
    // cannot take the path's place; the old file is then unchanged.
    void Commit();

private:
    void Discard();

    MString target_;
    std::string temporary_;
};
