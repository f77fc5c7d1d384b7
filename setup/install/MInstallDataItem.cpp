/*
 * Wraps an item of the resource library as an MStream that owns the opened item stream. Opening,
 * reading and seeking run through Guarded, which turns any MException into the corrupt-installer
 * text. The position, end, size and open queries forward to the item without that guard.
 */
#include "setup/install/MInstallDataItem.h"

#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "setup/modes/MSetupModes.h"

namespace {

// Runs one step on the item; its failure is damage to the install data.
template <typename Step>
auto Guarded(Step step)
{
    try {
        return step();
    } catch (const MException& error) {
        // The reader's message goes inside the corrupt-installer text, and its error code is kept.
        throw MException(MCorruptInstallerText(error.GetMessage()), error.GetCode());
    }
}

} // namespace

// The item is opened inside the guard, and the unique_ptr takes ownership of the stream OpenItem
// returns.
MInstallDataItem::MInstallDataItem(MLargeResourceLibrary& library, MXMLItem& element)
    : item_(Guarded([&] { return std::unique_ptr<MLargeResourceLibraryStream>(library.OpenItem(element)); }))
{
}

MInstallDataItem::~MInstallDataItem() = default;

int32_t MInstallDataItem::Read(void* buffer, int32_t count)
{
    return Guarded([&] { return item_->Read(buffer, count); });
}

// A compressed item skips forward by reading.
void MInstallDataItem::Seek(int64_t offset, int32_t origin)
{
    Guarded([&] { item_->Seek(offset, origin); });
}

int64_t MInstallDataItem::GetPosition() { return item_->GetPosition(); }

bool MInstallDataItem::IsEndOfStream() { return item_->IsEndOfStream(); }

int64_t MInstallDataItem::GetSize() { return item_->GetSize(); }

bool MInstallDataItem::IsOpen() { return item_->IsOpen(); }
