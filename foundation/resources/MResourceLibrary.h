#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MBuffer.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"

#include <cstdint>
#include <memory>

// The small resource library: a 12-byte header (a reserved word, the index
// size I and the data size D, 32-bit little-endian), an XML index and one data
// block. The library is the root of its index; its "resources" element lists
// one "resource..." element per resource with "id", "offset" (into the data
// block), "size" and optionally "compressed" (the bytes are a zlib stream).
class MResourceLibrary : public MXMLItem {
public:
    class Resource : public MObject {
    public:
        Resource(const MString& name, const uint8_t* bytes, int32_t size, bool compressed, MXMLItem* item);
        ~Resource() override;
        Resource(const Resource&) = delete;
        Resource& operator=(const Resource&) = delete;

        const MString& GetName() const { return name_; }
        bool IsCompressed() const { return compressed_; }
        // The resource's own index element.
        MXMLItem* GetItem() const { return item_; }
        // A stream of its own from the first byte (inflating for a compressed
        // resource), valid for as long as its holders keep it, also after the library is gone.
        std::shared_ptr<MStream> GetStream();
        // Rewound; a compressed resource throws (code 0).
        MMemoryStream* GetMemoryStream();

    private:
        MString name_;
        MMemoryStream memory_;
        bool compressed_;
        MXMLItem* item_;
    };

    MResourceLibrary() = default;
    MResourceLibrary(const MResourceLibrary&) = delete;
    MResourceLibrary& operator=(const MResourceLibrary&) = delete;

    // Replaces the content with the library that starts at the stream's
    // position. Sizes and offsets beyond the data throw "Resource library file
    // is corrupt." before anything is read or allocated for them.
    void Load(MStream& stream);
    void LoadFile(const MString& path);
    void LoadMemory(const void* bytes, int32_t size);
    // The index as plain UTF-8 XML, then the data block.
    void Save(MStream& stream);
    // Writes a library from its index and data block.
    static void Write(MStream& stream, MXMLItem& index, const void* data, int32_t size);

    // Ids are compared exactly; a missing one throws "Cannot find requested resource ({0})." (code 0).
    Resource* Find(const MString& name) const;
    bool Contains(const MString& name) const { return FindResource(name) != nullptr; }
    int32_t GetResourceCount() const { return resources_.GetCount(); }
    Resource* GetResource(int32_t i) const { return resources_.GetItem(i); }
    const MBuffer& GetData() const { return data_; }
    // No resources and no index elements.
    bool IsEmpty() const { return resources_.IsEmpty() && GetChildCount() == 0; }

private:
    Resource* FindResource(const MString& name) const;
    void Release();
    void BuildResources();

    MList<Resource, MListOwnsItems> resources_;
    MBuffer data_;
};

// "Resource library file is corrupt." (code 0), shared by both library formats.
[[noreturn]] void MThrowResourceLibraryCorrupt();
