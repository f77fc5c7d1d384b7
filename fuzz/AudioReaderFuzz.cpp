// libFuzzer target: any bytes read by the WAV, AIFF and MAF readers must end
// in a filled buffer or an MException with an empty buffer, never a crash, an
// over-read or an allocation beyond what the bytes can fill. The MPEG and
// FLAC decoders are held to the same, but for the size: a few compressed
// bytes may stand for many samples.

#include "audio/files/MAudioFileReaders.h"
#include "audio/files/MFLACReader.h"
#include "audio/files/MMPEGReader.h"
#include "audio/files/MSampleBuffer.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    using Reader = void (*)(MSampleBuffer&, MStream&);
    for (Reader read :
         {Reader(MLoadWAV), Reader(MLoadAIFF), Reader(MLoadMAF), Reader(MLoadMPEG), Reader(MLoadFLAC)}) {
        const bool compressed = read == Reader(MLoadMPEG) || read == Reader(MLoadFLAC);
        MSampleBuffer buffer;
        MMemoryStream stream(data, int32_t(size));
        try {
            read(buffer, stream);
        } catch (const MException&) {
            if (!buffer.IsEmpty())
                std::abort();
            continue;
        }
        // The frames read came from the bytes: at least one byte a sample.
        if (!compressed && int64_t(buffer.GetLength()) * buffer.GetChannelCount() > int64_t(size))
            std::abort();
        // An empty result may have no blocks; a filled one has its guards.
        if (buffer.GetLength() > 0)
            for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
                if (buffer.GetChannel(c)[-1] != 0 || buffer.GetChannel(c)[buffer.GetLength()] != 0)
                    std::abort();
    }
    return 0;
}
