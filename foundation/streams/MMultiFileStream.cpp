/*
 * Spreads one logical stream over numbered part files that are listed in an XML description.
 * Create enters write mode; Write fills each part up to partSize_ and starts the next one through
 * StartPart. Close records each part's size and MD5 in the description and saves it. Open loads a
 * description and opens every listed part for reading. current_ and position_ name a part and an
 * offset within it, and GetPosition, Seek and GetSize turn them into offsets over the whole set by
 * summing part sizes.
 */
#include "foundation/streams/MMultiFileStream.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>

namespace {

[[noreturn]] void ThrowSeekError()
{
    throw MException(TranslateText("Could not perform file seek."), MErrorStream);
}

// The part file's MD5 from its first byte, as upper-case hexadecimal.
MString DigestOf(MStdFileStream& part)
{
    // Rewinds first so the digest covers the whole part wherever it stood; the part is left at its
    // end, which Read corrects by seeking.
    part.Seek(0, MSeekBegin);
    MMD5Stream md5;
    part.CopyTo(md5);
    md5.Finish();
    return md5.GetDigestHex();
}

// The part file of the name in the description's folder or the nearest folder
// above it. The name comes from data, so it must be one plain file name.
MString FindPart(const MString& descriptionPath, const MString& name)
{
    // Rejecting both separators keeps a name taken from the description inside one folder; for
    // example, "../x.cab" is refused here.
    if (name.Find(u'/') >= 0 || name.Find(u'\\') >= 0)
        throw MException(
            MStringFormatter(TranslateText("Invalid relative path \"{0}\".")).Arg(name).ToString(),
            MErrorInvalidArgument);
    MString directory = MFile::GetDirectory(descriptionPath);
    for (;;) {
        const MString candidate = MFile::JoinPathContained(directory, name);
        if (MFile::Exists(candidate))
            return candidate;
        // A directory of one character or less is treated as the top, which ends the climb;
        // otherwise each pass moves one folder up.
        if (directory.GetLength() <= 1)
            break;
        directory = MFile::GetDirectory(directory);
    }
    throw MException(MStringFormatter(TranslateText("Could not find file {0}.")).Arg(name).ToString(),
                     MErrorGeneral);
}

} // namespace

MMultiFileStream::Item::Item(const MString& path, uint32_t flags, MXMLItem* element)
    : MStdFileStream(path, flags),
      element_(element)
{
    // A part opened for reading takes its file length as its part size; a created part's size
    // comes only from what Write records through AddWritten.
    if (!(flags & ModeCreate))
        size_ = GetSize();
}

MMultiFileStream::~MMultiFileStream()
{
    try {
        Close();
    } catch (const MException&) {
        // A destructor cannot report; callers that need the error call Close.
    }
}

void MMultiFileStream::Open(const MString& descriptionPath)
{
    // Any set already open is closed first, which in write mode saves its description.
    Close();
    const MString path = MFile::MakeAbsolutePath(descriptionPath);
    try {
        description_.LoadFromFile(path);
        mode_ = ModeRead;
        descriptionPath_ = path;
        partSize_ = description_.GetAttribute("PartSize", int64_t(0));
        for (int32_t i = 0; i < description_.GetChildCount(); ++i) {
            MXMLItem* element = description_.GetChild(i);
            if (element->GetName() != "File")
                continue;
            const MString found = FindPart(path, element->GetAttribute("Name"));
            parts_.Add(new Item(found, MStdFileStream::ModeRead, element));
        }
    } catch (const MException&) {
        Close();
        throw;
    }
}

void MMultiFileStream::Create(const MString& descriptionPath, const MString& baseName, int64_t partSize)
{
    // Without room in a part, writing could never make progress.
    if (partSize < 1)
        throw MException(TranslateText("Invalid part size."), MErrorInvalidArgument);
    // Closing comes after the size check, so an invalid size leaves an open set untouched.
    Close();
    description_.SetName("MultiFileStream");
    description_.SetAttribute("PartSize", partSize);
    descriptionPath_ = descriptionPath;
    baseName_ = baseName;
    partSize_ = partSize;
    // No part file exists yet; the first Write creates one through StartPart.
    mode_ = ModeWrite;
}

void MMultiFileStream::Close()
{
    // The set ends closed even when recording the digests or saving fails.
    struct Reset {
        MMultiFileStream& stream;
        ~Reset()
        {
            stream.parts_.DeleteAll();
            stream.description_.Clear();
            stream.description_.SetName(MString());
            stream.mode_ = ModeClosed;
            stream.current_ = 0;
            stream.position_ = 0;
        }
    } reset {*this};
    // Only a set being written has a description to save, and the Reset object above runs after
    // the save, so the digests are read before the parts are deleted.
    if (mode_ == ModeWrite) {
        WriteDigests();
        description_.SaveToFile(descriptionPath_, false, "utf-8");
    }
}

void MMultiFileStream::WriteDigests()
{
    for (int32_t i = 0; i < parts_.GetCount(); ++i) {
        Item& part = GetPart(i);
        // Flushing first lets the digest, which reads the file back, see every byte written.
        part.Flush();
        part.GetElement()->SetAttribute("Size", part.GetPartSize());
        part.GetElement()->SetAttribute("MD5", DigestOf(part));
    }
}

MMultiFileStream::Item& MMultiFileStream::GetPart(int32_t index) const
{
    if (index < 0 || index >= parts_.GetCount())
        throw MException(TranslateText("Index out of range."), MErrorGeneral);
    return *parts_.GetItem(index);
}

bool MMultiFileStream::IsPartValid(int32_t index)
{
    Item& part = GetPart(index);
    // Sizes are written in canonical decimal, so the texts compare.
    if (part.GetElement()->GetAttribute("Size", "") != MString::FromInt64(part.GetSize()))
        return false;
    return DigestOf(part) == part.GetElement()->GetAttribute("MD5", "");
}

MString MMultiFileStream::GetPartFileName(int32_t index) const
{
    return MFile::GetFileName(GetPart(index).GetPath());
}

void MMultiFileStream::StartPart()
{
    // Parts are numbered from 1: with base name "data", the third part is "data3.cab".
    const MString path = baseName_ + MString::FromInt64(parts_.GetCount() + 1) + ".cab";
    // The element becomes a child of the description here, so a failed open has to remove it
    // again.
    MXMLItem* element = new MXMLItem(&description_, "File");
    element->SetAttribute("Name", MFile::GetFileName(path));
    try {
        parts_.Add(new Item(path, MStdFileStream::ModeWrite | MStdFileStream::ModeCreate, element));
    } catch (const MException&) {
        description_.RemoveChild(element);
        throw;
    }
    current_ = parts_.GetCount() - 1;
    position_ = 0;
}

void MMultiFileStream::Write(const void* bytes, int32_t count)
{
    if (mode_ != ModeWrite)
        throw MException(TranslateText("Invalid operation (writing to a read-only multistream)."),
                         MErrorGeneral);
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // A new part starts when there is none or the last one is full; Create guarantees
        // partSize_ is at least 1, so each pass writes at least one byte.
        if (parts_.IsEmpty() || parts_.GetLastItem()->GetPartSize() >= partSize_)
            StartPart();
        Item& part = *parts_.GetLastItem();
        // Example: with partSize_ 100, a last part at 70 and count 50, 30 bytes go here, and the
        // next pass starts a new part for the remaining 20.
        const int32_t n = int32_t(std::min<int64_t>(count, partSize_ - part.GetPartSize()));
        part.Write(next, n);
        part.AddWritten(n);
        next += n;
        count -= n;
        // The position follows the write, so GetPosition reports the end of the data written so
        // far.
        current_ = parts_.GetCount() - 1;
        position_ = part.GetPartSize();
    }
}

int32_t MMultiFileStream::Read(void* buffer, int32_t count)
{
    if (count < 1 || parts_.IsEmpty())
        return 0;
    uint8_t* next = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    for (;;) {
        Item& part = GetPart(current_);
        // Verifying a part reads its file, so the file is brought back to where this stream stands.
        if (part.GetPosition() != position_)
            part.Seek(position_, MSeekBegin);
        // A failed read counts as zero bytes read.
        const int32_t n = std::max(part.Read(next + done, count - done), 0);
        done += n;
        position_ += n;
        // Stops when the request is met or the last part is exhausted; otherwise reading continues
        // from the start of the next part, which the seek check above reaches.
        if (done >= count || current_ + 1 >= parts_.GetCount())
            return done;
        ++current_;
        position_ = 0;
    }
}

void MMultiFileStream::Seek(int64_t offset, int32_t origin)
{
    // The origin's offset over the whole set; the sum is checked both for overflow and for falling
    // before the start.
    const int64_t base = MSeekOriginBase(GetPosition(), GetSize(), origin);
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        ThrowSeekError();
    if (parts_.IsEmpty()) {
        if (target != 0)
            ThrowSeekError();
        return;
    }
    int32_t i = 0;
    // Subtracts each part's size until the rest fits. With two parts of 100 bytes, target 150
    // lands in part 1 at 50, while target 100 stays at the end of part 0 because the comparison is
    // strict.
    while (target > GetPart(i).GetPartSize()) {
        target -= GetPart(i).GetPartSize();
        // Past the last part, the position is left at the end of the set before the error is
        // thrown.
        if (++i == parts_.GetCount()) {
            current_ = i - 1;
            position_ = GetPart(current_).GetPartSize();
            ThrowSeekError();
        }
    }
    current_ = i;
    position_ = target;
    GetPart(i).Seek(target, MSeekBegin);
}

int64_t MMultiFileStream::GetPosition()
{
    int64_t position = position_;
    // Adds the sizes of the parts before the current one; with two parts of 100 bytes and part 1
    // at 30, the result is 130.
    for (int32_t i = 0; i < current_ && i < parts_.GetCount(); ++i)
        position += GetPart(i).GetPartSize();
    return position;
}

void MMultiFileStream::Flush()
{
    for (int32_t i = 0; i < parts_.GetCount(); ++i)
        GetPart(i).Flush();
}

bool MMultiFileStream::IsEndOfStream()
{
    if (parts_.IsEmpty())
        return true;
    if (current_ + 1 < parts_.GetCount())
        return false;
    return position_ >= GetPart(current_).GetPartSize();
}

int64_t MMultiFileStream::GetSize()
{
    int64_t size = 0;
    // The total is the sum of the part sizes: written counts for created parts, or file lengths at
    // opening for read parts.
    for (int32_t i = 0; i < parts_.GetCount(); ++i)
        size += GetPart(i).GetPartSize();
    return size;
}
