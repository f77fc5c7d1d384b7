/*
 * Writes into a temporary file beside the target; Commit closes it and replaces the target in one
 * step, and every failure path removes the temporary file and throws an error naming the target.
 */
#include "foundation/streams/MAtomicFileStream.h"

#include "foundation/core/MException.h"
#include "platform/AtomicFile.h"

MAtomicFileStream::MAtomicFileStream(const MString& path) : target_(path)
{
    temporary_ = platform::CreateTemporaryFileBeside(path.ToUTF8());
    // An empty name means no temporary file could be created.
    if (temporary_.empty())
        MThrowFileNotCreated(path);
    try {
        Open(MString::FromUTF8(temporary_), ModeWrite);
    } catch (const MException&) {
        Discard();
        MThrowFileNotCreated(path);
    }
    // path_ names the target only once the temporary file is open.
    path_ = path;
}

MAtomicFileStream::~MAtomicFileStream()
{
    try {
        Close();
    } catch (const MException&) {
        // Nothing was committed; the old file stays as it was.
    }
    Discard();
}

void MAtomicFileStream::Commit()
{
    try {
        Close();
    } catch (const MException&) {
        Discard();
        throw;
    }
    if (!platform::ReplaceFileAtomically(temporary_, target_.ToUTF8())) {
        Discard();
        MThrowFileNotCreated(target_);
    }
    // Cleared so the destructor's Discard does not remove the file now at the target.
    temporary_.clear();
}

void MAtomicFileStream::Discard()
{
    if (!temporary_.empty())
        platform::RemoveTemporaryFile(temporary_);
    temporary_.clear();
}
