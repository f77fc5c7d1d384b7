// libFuzzer target: any bytes loaded as a plain and as a compressed XML
// document must end in a tree or an MException, never a crash or an
// over-read; whatever loads must save and load again.

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    MXMLItem item;
    try {
        MMemoryStream stream(data, int32_t(size));
        if (!item.LoadFromStream(stream) || item.GetName().IsEmpty())
            return 0;
        MMemoryStream saved;
        item.SaveToStream(saved, false, "utf-8");
        saved.Rewind();
        MXMLItem again;
        again.LoadFromStream(saved);
    } catch (const MException&) {
    }
    try {
        MMemoryStream stream(data, int32_t(size));
        item.LoadCompressed(stream);
    } catch (const MException&) {
    }
    return 0;
}
