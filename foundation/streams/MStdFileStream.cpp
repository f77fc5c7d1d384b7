#include "foundation/streams/MStdFileStream.h"

#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "platform/FileSystem.h"
#include "platform/FileTruncate.h"

#include <filesystem>
#include <system_error>

// std::fseek and std::ftell take a long, which must hold a 64-bit offset.
static_assert(sizeof(long) >= sizeof(int64_t));

namespace {

[[noreturn]] void ThrowWithPath(const char* pattern, const MString& path, uint32_t code)
{
    throw MException(MStringFormatter(TranslateText(pattern)).Arg(path).ToString(), code);
}

[[noreturn]] void ThrowWriteFailed(const MString& path)
{
    ThrowWithPath("Error writing to file \"{0}\". Probably disk full.", path, MErrorStream);
}

} // namespace

void MThrowFileNotCreated(const MString& path)
{
    ThrowWithPath(
        "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
        path, MErrorOpen);
}

void MThrowFileSeekFailed() { throw MException(TranslateText("Could not perform file seek."), MErrorStream); }

MStdFileStream::~MStdFileStream()
{
    try {
        Close();
    } catch (const MException&) {
        // A destructor must not throw; callers that need the error call Close.
    }
}

void MStdFileStream::Open(const MString& path, uint32_t flags)
{
    Close();
    if (!path.IsEmpty())
        path_ = path;
    const std::filesystem::path native(path_.ToUTF8());
    std::error_code ignored;
    // The runtime opens a directory for reading; it is no file to stream.
    const bool directory = std::filesystem::is_directory(native, ignored);
    const char* mode = nullptr;
    const uint32_t noFollow = ModeWrite | ModeCreate | ModeNoFollow;
    if ((flags & noFollow) == noFollow) {
        if (!path_.IsEmpty())
            readHandle_ = writeHandle_ = platform::CreateFileNoFollow(path_.ToUTF8());
    } else if ((flags & noFollow) == (ModeWrite | ModeNoFollow)) {
        if (!path_.IsEmpty())
            readHandle_ = writeHandle_ = platform::OpenFileForWritingNoFollow(path_.ToUTF8());
    } else if ((flags & (ModeRead | ModeWrite | ModeNoFollow)) == (ModeRead | ModeNoFollow)) {
        if (!path_.IsEmpty())
            readHandle_ = writeHandle_ = platform::OpenFileNoFollow(path_.ToUTF8());
    } else if (flags & ModeWrite) {
        if (flags & ModeCreate) {
            // A file standing there is replaced; a missing file is no error.
            if (!directory)
                std::filesystem::remove(native, ignored);
            mode = "w+be";
        } else {
            mode = "r+be";
        }
    } else if (flags & ModeRead) {
        mode = "rbe";
    }
    // "e": a program started later does not inherit the file.
    if (mode && !path_.IsEmpty() && !directory)
        readHandle_ = writeHandle_ = std::fopen(path_.ToUTF8().c_str(), mode);
    if (!readHandle_) {
        if (flags & ModeCreate)
            MThrowFileNotCreated(path_);
        ThrowWithPath("File \"{0}\" could not be open. Make sure it exists.", path_, MErrorOpen);
    }
    writable_ = flags & ModeWrite;
    direction_ = Direction::None;
    try {
        sizeAtOpen_ = GetSize();
    } catch (const MException&) {
        Close(); // a file that cannot be measured (a pipe) is not left open
        throw;
    }
}

void MStdFileStream::OpenAppend(const MString& path, uint32_t flags)
{
    flags &= ModeNoFollow;
    try {
        Open(path, ModeWrite | flags);
        SeekToEnd();
    } catch (const MException&) {
        // Only a missing file is created; an existing one that cannot be opened
        // for writing (a link too, without following) keeps its bytes instead of
        // being replaced by an empty file.
        if (platform::EntryExists(path_.ToUTF8()))
            throw;
        Open(path, ModeWrite | ModeCreate | flags);
    }
}

void MStdFileStream::SetFileMode(unsigned mode)
{
    CheckOpen();
    if (!platform::SetFileMode(writeHandle_ ? writeHandle_ : readHandle_, mode))
        MThrowFileNotCreated(path_);
}

bool MStdFileStream::IsPrivateToRunner() const
{
    CheckOpen();
    return platform::IsPrivateToRunner(readHandle_ ? readHandle_ : writeHandle_);
}

void MStdFileStream::Close()
{
    std::FILE* readHandle = readHandle_;
    std::FILE* writeHandle = writeHandle_;
    readHandle_ = writeHandle_ = nullptr;
    bool written = true;
    if (writeHandle && writable_)
        written = std::fflush(writeHandle) == 0;
    if (readHandle)
        std::fclose(readHandle);
    if (writeHandle && writeHandle != readHandle)
        std::fclose(writeHandle);
    if (!written)
        ThrowWriteFailed(path_);
}

void MStdFileStream::CheckOpen() const
{
    if (!readHandle_ && !writeHandle_)
        throw MException(TranslateText("File stream is not initialized."), MErrorNotInitialized);
}

void MStdFileStream::Turn(Direction direction)
{
    // The C library requires a flush or a seek when one handle changes between
    // reading and writing; without it the bytes land in the wrong place.
    if (readHandle_ == writeHandle_ && direction_ != Direction::None && direction_ != direction)
        std::fseek(readHandle_, 0, SEEK_CUR);
    direction_ = direction;
}

void MStdFileStream::Write(const void* bytes, int32_t count)
{
    CheckOpen();
    if (count <= 0)
        return;
    Turn(Direction::Writing);
    const auto* p = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < size_t(count)) {
        const size_t n = std::fwrite(p + done, 1, size_t(count) - done, writeHandle_);
        if (n < 1)
            ThrowWriteFailed(path_);
        done += n;
    }
}

int32_t MStdFileStream::Read(void* buffer, int32_t count)
{
    CheckOpen();
    if (count <= 0)
        return 0;
    Turn(Direction::Reading);
    const size_t n = std::fread(buffer, 1, size_t(count), readHandle_);
    if (n < size_t(count) && std::ferror(readHandle_) && !std::feof(readHandle_))
        ThrowWithPath("Error reading from file \"{0}\".", path_, MErrorStream);
    return int32_t(n);
}

void MStdFileStream::Seek(int64_t offset, int32_t origin)
{
    CheckOpen();
    if (origin != MSeekBegin && origin != MSeekCurrent && origin != MSeekEnd)
        MThrowInvalidSeekOrigin();
    if (std::fseek(readHandle_, long(offset), origin) != 0)
        MThrowFileSeekFailed();
    direction_ = Direction::None;
}

int64_t MStdFileStream::GetPosition()
{
    CheckOpen();
    return std::ftell(readHandle_);
}

void MStdFileStream::Flush()
{
    CheckOpen();
    if (writable_ && std::fflush(writeHandle_) != 0)
        ThrowWriteFailed(path_);
}

bool MStdFileStream::IsEndOfStream() { return GetPosition() >= sizeAtOpen_; }

void MStdFileStream::Truncate()
{
    CheckOpen();
    if (!platform::TruncateFile(writeHandle_, GetPosition()))
        ThrowWriteFailed(path_);
}

int64_t MStdFileStream::GetSize()
{
    const int64_t position = GetPosition();
    Seek(0, MSeekEnd);
    const int64_t size = GetPosition();
    Seek(position, MSeekBegin);
    return size;
}
