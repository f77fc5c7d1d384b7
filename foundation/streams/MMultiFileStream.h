#pragma once

#include "foundation/containers/MList.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/xml/MXMLItem.h"

// A set of part files presented as one stream. An XML description lists the
// parts in order ("File" elements with "Name", "Size" and "MD5"); written
// in write mode, the data is cut into parts of a fixed size named after a
// base name, a running number and ".cab".
class MMultiFileStream : public MStream {
public:
    // One open part file and its "File" element in the description.
    class Item : public MStdFileStream {
    public:
        Item(const MString& path, uint32_t flags, MXMLItem* element);
        MXMLItem* GetElement() const { return element_; }
        // The bytes the part holds (in write mode: written so far).
        int64_t GetPartSize() const { return size_; }
        void AddWritten(int32_t count) { size_ += count; }

    private:
        MXMLItem* element_;
        int64_t size_ = 0;
    };

    MMultiFileStream() = default;
    ~MMultiFileStream() override;
    MMultiFileStream(const MMultiFileStream&) = delete;
    MMultiFileStream& operator=(const MMultiFileStream&) = delete;

    // Reads the description and opens its parts for reading. A part is looked
    // for in the description's folder, then in each folder above it; a
    // "Name" that is not one plain file name is refused (code 2).
    void Open(const MString& descriptionPath);
    // Starts a set for writing; the description is written by Close.
    void Create(const MString& descriptionPath, const MString& baseName, int64_t partSize);
    // In write mode, records each part's size and digest and saves the
    // description; in every mode, closes the parts.
    void Close();

    int32_t GetPartCount() const { return parts_.GetCount(); }
    // The part's file has the recorded "Size" and "MD5". The stream's own
    // position is not disturbed.
    bool IsPartValid(int32_t index);
    MString GetPartFileName(int32_t index) const;

    void Write(const void* bytes, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    // A target past the total size leaves the end of the last part current and throws.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEndOfStream() override;
    int64_t GetSize() override;
    bool IsOpen() override { return mode_ >= 0; }

private:
    enum Mode : int32_t { ModeClosed = -1, ModeRead = 0, ModeWrite = 1 };

    Item& GetPart(int32_t index) const;
    void StartPart();
    void WriteDigests();

    int32_t mode_ = ModeClosed;
    MXMLItem description_;
    MString descriptionPath_;
    MList<Item, MListOwnsItems> parts_;
    MString baseName_;
    int64_t partSize_ = 0;
    int32_t current_ = 0;
    int64_t position_ = 0; // in the current part
};
