#pragma once

#include "foundation/streams/MStream.h"

#include <cstdint>
#include <memory>

class MLargeResourceLibrary;
class MLargeResourceLibraryStream;
class MXMLItem;

// An item of the install data (the payload, "setup.dat", "setup.multi" or an
// update package) as a stream of its bytes, which is how the installer reads
// every item. An item that cannot be opened or read means a damaged
// installer: the failure is the corrupt-installer text with the reader's
// own message after it (MCorruptInstallerText).
class MInstallDataItem : public MStream {
public:
    MInstallDataItem(MLargeResourceLibrary& library, MXMLItem& element);
    ~MInstallDataItem() override;
    MInstallDataItem(const MInstallDataItem&) = delete;
    MInstallDataItem& operator=(const MInstallDataItem&) = delete;

    int32_t Read(void* buffer, int32_t count) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    bool IsEndOfStream() override;
    int64_t GetSize() override;
    bool IsOpen() override;

private:
    std::unique_ptr<MLargeResourceLibraryStream> item_;
};
