#include "foundation/streams/MHexaStream.h"

#include "foundation/text/MNumberText.h"

#include <algorithm>

namespace {

constexpr int32_t HexChunk = 128; // bytes per inner read or write

} // namespace

void MHexaStream::Write(const void* bytes, int32_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    char text[2 * HexChunk];
    while (count > 0) {
        const int32_t chunk = std::min(count, HexChunk);
        for (int32_t i = 0; i < chunk; ++i) {
            text[2 * i] = char(MHexDigitCharOfHighNibble(p[i]).Code());
            text[2 * i + 1] = char(MHexDigitCharOfLowNibble(p[i]).Code());
        }
        inner_->Write(text, 2 * chunk);
        p += chunk;
        count -= chunk;
    }
}

int32_t MHexaStream::Read(void* buffer, int32_t count)
{
    auto* p = static_cast<uint8_t*>(buffer);
    char text[2 * HexChunk];
    int32_t total = 0;
    while (count - total > 0) {
        const int32_t chunk = std::min(count - total, HexChunk);
        const int32_t k = std::max(inner_->Read(text, 2 * chunk), 0) / 2; // an odd last digit is dropped
        for (int32_t i = 0; i < k; ++i)
            p[total + i]
                = MHexByteValue(MChar::FromSignedByte(text[2 * i]), MChar::FromSignedByte(text[2 * i + 1]));
        total += k;
        if (k < chunk)
            break;
    }
    return total;
}

void MHexaStream::Seek(int64_t offset, int32_t origin)
{
    // Beyond a quarter of the range an offset cannot be doubled; no stream is that long.
    offset = std::clamp(offset, INT64_MIN / 4, INT64_MAX / 4);
    if (origin == MSeekEnd)
        inner_->Seek(2 * (GetSize() + offset), MSeekBegin); // an odd last digit is no byte
    else
        inner_->Seek(2 * offset, origin);
}
