/*
 * Loads and writes the small resource library. Load checks the 12-byte header against the bytes
 * left in the stream, parses the index from a window limited to the index size, reads the data
 * block into data_, and BuildResources then makes one Resource per "resource" element of
 * "resources" from the bytes at its offset in data_. Any exception during Load releases everything
 * before it is rethrown, so the library is either fully loaded or empty. Lookups scan the
 * resources in order and compare ids exactly.
 */
#include "foundation/resources/MResourceLibrary.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MSizeStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItemIterator.h"

#include <cstring>

namespace {

// Three 32-bit words: reserved, index size and data size.
constexpr int32_t HeaderSize = 12;

// Ids match unit by unit, case and accents included.
bool SameUnits(const MString& a, const MString& b)
{
    // Comparing lengths first lets the loop index both strings with the same i.
    if (a.GetLength() != b.GetLength())
        return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetChar(i) != b.GetChar(i))
            return false;
    return true;
}

} // namespace

void MThrowResourceLibraryCorrupt()
{
    throw MException(TranslateText("Resource library file is corrupt."), MErrorGeneral);
}

// --- Resource ---------------------------------------------------------------

MResourceLibrary::Resource::Resource(const MString& name, const uint8_t* bytes, int32_t size, bool compressed,
                                     MXMLItem* item)
    : name_(name),
      memory_(bytes, size),
      compressed_(compressed),
      item_(item)
{
}

MResourceLibrary::Resource::~Resource() = default;

namespace {

// The inflater and the stream of the bytes it reads, kept alive together.
struct InflatingResourceStream {
    // Declared first, so it is built before the inflater takes its address and destroyed after it.
    MMemoryStream bytes;
    MZLibStream inflater {&bytes, false};
};

} // namespace

// An uncompressed resource gets a plain memory stream sharing memory_; a compressed one gets the
// bytes stream and its inflater in one allocation.
std::shared_ptr<MStream> MResourceLibrary::Resource::GetStream()
{
    if (!compressed_) {
        auto stream = std::make_shared<MMemoryStream>();
        stream->ShareFrom(memory_);
        return stream;
    }
    auto stream = std::make_shared<InflatingResourceStream>();
    stream->bytes.ShareFrom(memory_);
    // The aliasing constructor returns a pointer to the inflater that keeps the whole struct,
    // bytes stream included, alive.
    return std::shared_ptr<MStream>(stream, &stream->inflater);
}

MMemoryStream* MResourceLibrary::Resource::GetMemoryStream()
{
    // A memory stream over a compressed resource would hand out the zlib bytes, not the content.
    if (compressed_)
        throw MException(TranslateText("Attempt to attach compressed resource using memory-stream."),
                         MErrorGeneral);
    // The same stream goes to every caller, so rewinding is what makes each caller start at the
    // first byte.
    memory_.Rewind();
    return &memory_;
}

// --- Library ------------------------------------------------------------------

void MResourceLibrary::Release()
{
    // Resources go first, as each one holds a pointer to an index element that Clear removes.
    resources_.DeleteAll();
    Clear();
    data_.SetSize(0);
}

void MResourceLibrary::Load(MStream& stream)
{
    Release();
    try {
        // Measured from the current position, so a library further into a stream is sized from its
        // own start.
        const int64_t available = stream.GetSize() - stream.GetPosition();
        if (available < HeaderSize)
            MThrowResourceLibraryCorrupt();
        stream.ReadU32(); // reserved
        const uint32_t indexSize = stream.ReadU32();
        const uint32_t dataSize = stream.ReadU32();
        // Example: 100 bytes available leaves 88; an index size of 80 allows a data size of at
        // most 8. The subtraction happens in uint64_t after the first test, so it cannot wrap.
        if (indexSize > uint64_t(available - HeaderSize)
            || dataSize > uint64_t(available - HeaderSize) - indexSize || dataSize > uint32_t(INT32_MAX))
            MThrowResourceLibraryCorrupt();

        // The index is read through a window, so the parser cannot run into the data block.
        const int64_t indexStart = stream.GetPosition();
        {
            MSizeStream index(&stream, indexSize, true, false);
            LoadCompressed(index);
        }
        // Seeking explicitly means the position the parser stopped at does not matter.
        stream.Seek(indexStart + indexSize, MSeekBegin);
        data_.SetSize(int32_t(dataSize));
        stream.ReadExact(data_.GetData(), int32_t(dataSize));
        BuildResources();
    } catch (...) {
        // Leaves the library empty rather than half loaded.
        Release();
        throw;
    }
}

void MResourceLibrary::LoadFile(const MString& path)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    Load(file);
}

void MResourceLibrary::LoadMemory(const void* bytes, int32_t size)
{
    // Null bytes with size 0 pass here and are then refused by Load as shorter than the header.
    if (size < 0 || (!bytes && size > 0))
        MThrowResourceLibraryCorrupt();
    MCHARBuffer buffer;
    buffer.Attach(bytes, size);
    MMemoryStream memory(buffer);
    Load(memory);
}

void MResourceLibrary::BuildResources()
{
    // Without a "resources" element the index stays loaded but there are no resources.
    MXMLItem* list = FindSubItem("resources");
    if (!list)
        return;
    MXMLItemPrefixIterator it(list, "resource");
    while (MXMLItem* item = it.Next()) {
        // Missing attributes default to 0, giving an empty resource at the start of the data.
        const int64_t offset = item->GetAttribute("offset", int64_t(0));
        const int64_t size = item->GetAttribute("size", int64_t(0));
        // Size is compared with the bytes left after offset so offset plus size cannot overflow.
        // Example: 100 data bytes, offset 90, size 20: 20 > 10, so it throws.
        if (offset < 0 || size < 0 || offset > data_.GetSize() || size > data_.GetSize() - offset)
            MThrowResourceLibraryCorrupt();
        resources_.Add(new Resource(item->GetAttribute("id", MString()), data_.GetData() + offset,
                                    int32_t(size), item->GetAttribute("compressed", 0) != 0, item));
    }
}

void MResourceLibrary::Save(MStream& stream) { Write(stream, *this, data_.GetData(), data_.GetSize()); }

void MResourceLibrary::Write(MStream& stream, MXMLItem& index, const void* data, int32_t size)
{
    MMemoryStream text;
    // The index text is built first because the header needs its size.
    index.SaveToStream(text, false, "utf-8");
    stream.WriteU32(0);
    stream.WriteU32(uint32_t(text.GetSize()));
    stream.WriteU32(uint32_t(size));
    stream.Write(text.GetData(), int32_t(text.GetSize()));
    stream.Write(data, size);
}

MResourceLibrary::Resource* MResourceLibrary::FindResource(const MString& name) const
{
    // With duplicate ids the first one in index order wins.
    for (int32_t i = 0; i < resources_.GetCount(); ++i)
        if (SameUnits(resources_.GetItem(i)->GetName(), name))
            return resources_.GetItem(i);
    return nullptr;
}

MResourceLibrary::Resource* MResourceLibrary::Find(const MString& name) const
{
    if (Resource* resource = FindResource(name))
        return resource;
    throw MException(
        MStringFormatter(TranslateText("Cannot find requested resource ({0}).")).Arg(name).ToString(),
        MErrorGeneral);
}
