/*
 * Decodes FLAC through libFLAC's stream decoder, whose callbacks reach the MStream via the
 * MFLACClient passed as client data. The metadata callback records the stream-info values, and the
 * write callback scales each decoded sample to full-scale 32 bits and appends it to that channel's
 * memory stream. After decoding ends, MLoadFLAC checks the recorded values and converts the
 * collected integers into the buffer's float channels. Every callback catches exceptions and
 * answers with an abort or error status instead.
 */
#include "audio/files/MFLACReader.h"
#include "audio/files/MAudioFileReaders.h"

#include "audio/files/MSampleBuffer.h"
#include "audio/math/MVectorMath.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MStream.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

[[noreturn]] void ThrowCouldNotLoad()
{
    throw MException(MString("Could not load flac file."), MErrorGeneral);
}

// The pointer is the MFLACClient handed to FLAC__stream_decoder_init_stream.
MFLACClient& Client(void* data) { return *static_cast<MFLACClient*>(data); }

// Stream failures inside the callbacks end decoding; exceptions never cross the library.
FLAC__StreamDecoderReadStatus ReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                           void* data)
{
    // A request for no bytes is treated as a failure and stops decoding.
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    try {
        // The request is clamped to INT32_MAX because Read takes an int32_t count; a read of 0
        // bytes reports end of stream.
        const int32_t n = Client(data).stream.Read(buffer, int32_t(std::min<size_t>(*bytes, INT32_MAX)));
        *bytes = size_t(n);
        return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                      : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    } catch (...) {
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
}

FLAC__StreamDecoderSeekStatus SeekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    try {
        Client(data).stream.Seek(int64_t(offset), MSeekBegin);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
}

FLAC__StreamDecoderTellStatus TellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    try {
        *offset = FLAC__uint64(Client(data).stream.GetPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
}

FLAC__StreamDecoderLengthStatus LengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    try {
        *length = FLAC__uint64(Client(data).stream.GetSize());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    }
}

FLAC__bool EofCallback(const FLAC__StreamDecoder*, void* data)
{
    try {
        // A failing stream counts as ended, so the decoder stops.
        return Client(data).stream.IsEndOfStream();
    } catch (...) {
        return true;
    }
}

void MetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    MFLACClient& client = Client(data);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    // Only the low 32 bits of total_samples are kept; a count with bit 31 set turns negative and
    // is refused by the totalSamples check after decoding.
    client.totalSamples = int32_t(uint32_t(info.total_samples));
    client.sampleRate = int32_t(info.sample_rate);
    client.channelCount = int32_t(info.channels);
    client.bitsPerSample = int32_t(info.bits_per_sample);
    // Shifts samples up to 32-bit full scale: 16 bits gives 1 << 16 = 65536, so 32767 becomes
    // 2147418112, and 24 bits gives 256; 32 bits or an out-of-range depth leaves the value as is.
    client.multiplier
        = client.bitsPerSample >= 1 && client.bitsPerSample < 32 ? 1 << (32 - client.bitsPerSample) : 1;
}

FLAC__StreamDecoderWriteStatus WriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                             const FLAC__int32* const channels[], void* data)
{
    MFLACClient& client = Client(data);
    const int32_t blockSize = int32_t(frame->header.blocksize);
    // Channels the stream-info block announced (none before it), at most eight,
    // and never more than the frame carries.
    const int32_t count = std::min({client.channelCount, 8, int32_t(frame->header.channels)});
    // The samples of one channel must stay within the buffer's int range.
    if (count > 0 && client.channels[0].GetSize() / 4 + blockSize > INT32_MAX)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    try {
        // A stack staging area of 1024 samples, so each frame is scaled and written in pieces
        // without allocating.
        int32_t block[1024];
        for (int32_t c = 0; c < count; ++c) {
            for (int32_t done = 0; done < blockSize; done += 1024) {
                const int32_t n = std::min(blockSize - done, 1024);
                for (int32_t i = 0; i < n; ++i)
                    block[i] = int32_t(uint32_t(channels[c][done + i]) * uint32_t(client.multiplier));
                // A failing write, such as lack of memory, is caught below and aborts decoding.
                client.channels[c].Write(block, n * 4);
            }
        }
    } catch (...) {
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Decoding errors are not recorded here; a failed decode shows up in the result of
// FLAC__stream_decoder_process_until_end_of_stream or in the checks on the recorded values.
void ErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

struct DecoderDelete {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

} // namespace

void MConvertInt32Samples(float* dst, const int32_t* src, int32_t byteCount)
{
    // The division by 4 rounds down, so trailing bytes short of a whole sample are ignored.
    MVectorConvertS32ToFloat(dst, src, byteCount / 4, 4.656613428188905e-10f);
}

void MLoadFLAC(MSampleBuffer& buffer, MStream& stream)
{
    buffer.Free();
    try {
        // The deleter frees the decoder on every way out, including throws.
        std::unique_ptr<FLAC__StreamDecoder, DecoderDelete> decoder(FLAC__stream_decoder_new());
        if (!decoder)
            throw MException(MString("Error allocating flac decoder."), MErrorGeneral);
        // Set before init, because libFLAC accepts settings only before the decoder is
        // initialised.
        FLAC__stream_decoder_set_md5_checking(decoder.get(), true);
        auto client = std::make_unique<MFLACClient>(stream);
        if (FLAC__stream_decoder_init_stream(decoder.get(), ReadCallback, SeekCallback, TellCallback,
                                             LengthCallback, EofCallback, WriteCallback, MetadataCallback,
                                             ErrorCallback, client.get())
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            throw MException(MString("Error initializing flac decoder."), MErrorGeneral);
        const bool ok = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
        // Frees the decoder while the client it calls back into is still alive, before the results
        // are read.
        decoder.reset();

        // A stream without a stream-info block leaves every value at 0 and is refused here, as are
        // more than 8 channels and rates under 11000 Hz.
        if (!ok || client->bitsPerSample < 8 || client->bitsPerSample > 64 || client->totalSamples <= 0
            || client->sampleRate < 11000 || client->sampleRate > 9999999 || client->channelCount < 1
            || client->channelCount > 8)
            ThrowCouldNotLoad();
        buffer.SetSourceBits(client->bitsPerSample);
        // Channel 0 sets the length: 1000 collected samples are 4000 bytes, which gives 1000
        // sample frames.
        const auto byteCount = int32_t(client->channels[0].GetSize());
        buffer.SetFormat(client->channelCount, byteCount / 4, client->sampleRate);
        for (int32_t c = 0; c < client->channelCount; ++c) {
            // A channel shorter than channel 0 is converted for what it holds; the rest stays 0.
            const auto own = int32_t(std::min<int64_t>(client->channels[c].GetSize(), byteCount));
            float* samples = buffer.GetChannel(c);
            MConvertInt32Samples(samples, reinterpret_cast<const int32_t*>(client->channels[c].GetData()),
                                 own);
            std::fill(samples + own / 4, samples + byteCount / 4, 0.0f);
        }
    } catch (...) {
        buffer.Free();
        throw;
    }
}

void MLoadFLAC(MSampleBuffer& buffer, const MString& path) { MLoadFromFile(buffer, path, MLoadFLAC); }
