/*
 * Loads audio files into an MSampleBuffer, choosing a reader by file extension or, failing that,
 * by trying readers in turn. The WAV, AIFF and MAF stream loaders each run inside LoadInto, so a
 * failure leaves the buffer empty. The path loaders open a read stream and pass it to the matching
 * stream loader. The WAV and AIFF loaders walk chunk headers, skipping unknown chunks, until the
 * sound data. MLoadAudioFile also rejects a load that yields no samples.
 */
#include "audio/files/MAudioFileReaders.h"

#include "audio/files/MFLACReader.h"
#include "audio/files/MMPEGReader.h"
#include "audio/files/MSampleBuffer.h"
#include "audio/math/MVectorMath.h"
#include "foundation/core/MException.h"
#include "foundation/core/MNumeric.h"
#include "foundation/core/MStandardErrors.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Runs a reader on the buffer, which is empty before and after a failure.
template <typename Read>
void LoadInto(MSampleBuffer& buffer, Read read)
{
    buffer.Free();
    try {
        read();
    } catch (...) {
        // Freed before rethrowing so a caller such as LoadByContents hands the next reader an
        // empty buffer, not a half-filled one.
        buffer.Free();
        throw;
    }
}

// 1 << 20 is 1048576 bytes, a multiple of 8, so every stereo float block below holds whole frames.
constexpr int32_t BlockSize = 1 << 20;
const char* const NoWAVSamples = "Could not load WAV samples.";
const char* const NotAIFF = "The stream is not an AIFF standard file.";
const char* const NoAIFFSamples = "Could not load AIFF samples.";

// AIFF header values, read through the stream's own short-read error.
uint16_t ReadBigEndian16(MStream& stream) { return uint16_t(MSwapBytes16(uint32_t(stream.ReadU16()))); }
uint32_t ReadBigEndian32(MStream& stream) { return MSwapBytes32(stream.ReadU32()); }

// A 10-byte IEEE extended value: sign, 15-bit exponent, 64-bit mantissa.
double ReadExtended(MStream& stream)
{
    uint8_t bytes[10];
    stream.ReadExact(bytes, 10);
    // The sign bit is masked off: the exponent is the low 7 bits of byte 0 followed by byte 1.
    const int32_t exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
    const uint32_t hi = MBigEndian32(bytes + 2);
    const uint32_t lo = MBigEndian32(bytes + 6);
    if (exponent == 0 && hi == 0 && lo == 0)
        return 0;
    // Both infinities and NaNs arrive here and give positive infinity, which the COMM rate check
    // then rejects.
    if (exponent == 0x7FFF)
        return INFINITY;
    // hi carries the top 32 mantissa bits with the integer bit explicit, so its scale is the
    // exponent less 16383 + 31, and lo sits 32 bits lower. Example: exponent 16398 and hi
    // 0xAC440000 give 0xAC440000 · 2^-16 = 44100.
    const double value = std::ldexp(double(hi), exponent - 16414) + std::ldexp(double(lo), exponent - 16446);
    return (bytes[0] & 0x80) ? -value : value;
}

} // namespace

void MWAVReader::ReadHeader()
{
    uint8_t header[12];
    reader_.Read(header, 12, "No WAVe header found.");
    if (!MIsChunkId(header, "RIFF"))
        MThrowInvalidFileContents("The stream is not a RIFF standard file.");
    if (!MIsChunkId(header + 8, "WAVE"))
        MThrowInvalidFileContents("Note a WAVe file.");

    bool haveFormat = false;
    // The loop leaves only by returning at the data chunk or by a thrown error; an unknown chunk
    // is skipped with its pad byte when its length is odd.
    for (;;) {
        uint8_t id[4];
        reader_.Read(id, 4, "No chunk identifier found.");
        if (MIsChunkId(id, "fmt ")) {
            // The 20 bytes are the chunk length followed by the 16-byte format body: tag at 4,
            // channels at 6, rate at 8, bits at 18.
            uint8_t format[20];
            reader_.Read(format, 20, "No format chunk found.");
            const uint32_t size = MLittleEndian32(format);
            const uint16_t tag = MLittleEndian16(format + 4);
            channels_ = int16_t(MLittleEndian16(format + 6));
            sampleRate_ = int32_t(MLittleEndian32(format + 8));
            bits_ = int16_t(MLittleEndian16(format + 18));
            // A shorter chunk would make the skip below go backwards.
            if (size < 16)
                MThrowInvalidFileContents("No format chunk found.");
            if ((tag != 1 && tag != 3) || channels_ <= 0 || bits_ < 8 || bits_ % 8 != 0)
                MThrowInvalidFileContents("Invalid WAVe file format tag contents.");
            format_ = tag == 3 ? 1 : 0;
            haveFormat = true;
            reader_.Skip(int64_t(size) - 16);
        } else if (MIsChunkId(id, "data")) {
            // Lengths above INT32_MAX become negative in the cast and fail the check below.
            const auto size = int32_t(reader_.ReadU32("No data chunk length found."));
            if (size <= 0)
                MThrowInvalidFileContents("Invalid data chunk length.");
            // A data chunk that comes before any fmt chunk is rejected.
            if (!haveFormat)
                MThrowInvalidFileContents("No format chunk found.");
            dataSize_ = bytesLeft_ = size;
            return;
        } else {
            const uint32_t length = reader_.ReadU32("No unknown chunk length found.");
            reader_.Skip(int64_t(length) + (length & 1));
        }
    }
}

void MWAVReader::ReadSamples(MSampleBuffer& buffer)
{
    const int32_t frameBytes = bits_ / 8 * channels_;
    if (frameBytes == 0) // the header has not been read
        MThrowInvalidFileContents("No format chunk found.");
    // A trailing partial frame is dropped: dataSize 10 with 4-byte frames gives 2 frames and n =
    // 8.
    const int32_t frames = dataSize_ / frameBytes;
    // Checked before the buffer is allocated: a size claim beyond the file
    // ends here, not in a huge allocation.
    const int32_t n = frames * frameBytes;
    reader_.Require(n, NoWAVSamples);

    buffer.SetSourceBits(bits_);
    buffer.SetSourceIsFloat(IsFloat());
    buffer.SetFormat(channels_, frames, sampleRate_);
    if (IsFloat() && bits_ == 32 && channels_ == 1) {
        // Mono 32-bit float data is read straight into channel 0 without conversion.
        reader_.Read(buffer.GetChannel(0), n, NoWAVSamples);
    } else if (IsFloat() && bits_ == 32 && channels_ == 2) {
        // Split in blocks of 1 MiB through the byte buffer: large enough that
        // the file is read at the speed of one read, small enough to stay cached.
        const int32_t blockSize = std::min(n, BlockSize);
        bytes_ = MAllocateBytes(blockSize);
        for (int32_t done = 0; done < n; done += blockSize) {
            const int32_t count = std::min(n - done, blockSize);
            reader_.Read(bytes_.get(), count, NoWAVSamples);
            // A stereo float frame is 8 bytes, so done / 8 is the first frame of the block and
            // count / 4 the number of floats in it.
            MDeinterleaveStereo(buffer.GetSampleAddress(0, done / 8), buffer.GetSampleAddress(1, done / 8),
                                bytes_.get(), count / 4);
        }
    } else {
        bytes_ = reader_.ReadBlock(n, NoWAVSamples);
        const int32_t kept = buffer.GetChannelCount();
        // The buffer may keep fewer channels than the file holds; the difference is passed as the
        // number of extra channels per frame.
        buffer.ImportPCM(bytes_.get(), n, bits_, kept, IsFloat(), channels_ - kept);
    }
    // bytesLeft_ counts the data bytes still unread.
    bytesLeft_ -= n;
}

void MLoadWAV(MSampleBuffer& buffer, MStream& stream)
{
    LoadInto(buffer, [&] {
        MWAVReader reader(stream);
        reader.ReadHeader();
        reader.ReadSamples(buffer);
    });
}

void MLoadAIFF(MSampleBuffer& buffer, MStream& stream)
{
    LoadInto(buffer, [&] {
        MChunkReader reader(stream);
        uint8_t header[12];
        reader.Read(header, 12, NotAIFF);
        if (!MIsChunkId(header, "FORM") || !MIsChunkId(header + 8, "AIFF"))
            MThrowInvalidFileContents(NotAIFF);

        int32_t channels = 0;
        int32_t bits = 0;
        for (;;) {
            uint8_t id[4];
            stream.ReadExact(id, 4);
            const uint32_t size = ReadBigEndian32(stream);
            if (MIsChunkId(id, "COMM")) {
                // A shorter chunk would make the skip below go backwards.
                if (size < 18)
                    MThrowInvalidFileContents(NotAIFF);
                // COMM holds 2 bytes of channels, 4 of frame count, 2 of bits and 10 of rate: the
                // 18 bytes required above.
                channels = int16_t(ReadBigEndian16(stream));
                ReadBigEndian32(stream); // the frame count follows from the sound data
                bits = int16_t(ReadBigEndian16(stream));
                const double rate = ReadExtended(stream);
                // Infinity, NaN and rates that round outside 1 .. 2^31 - 1 fail here.
                if (channels <= 0 || !(rate >= 0.5 && rate < 2147483647.5))
                    MThrowInvalidFileContents(NotAIFF);
                // The range check above keeps the rounded value within 1 .. 2147483647.
                buffer.SetSampleRate(MRoundToInt(rate));
                buffer.SetSourceBits(bits);
                buffer.SetSourceIsFloat(false);
                reader.Skip(int64_t(size) - 18);
            } else if (MIsChunkId(id, "SSND")) {
                if (channels == 0)
                    MThrowInvalidFileContents(NotAIFF);
                const uint32_t offset = ReadBigEndian32(stream);
                ReadBigEndian32(stream); // block size
                // The sound bytes are the chunk less its 8 bytes of offset and block size fields
                // and less the offset padding: size 1008 with offset 0 gives 1000.
                const int64_t n = int64_t(size) - offset - 8;
                if (n < 0 || n > INT32_MAX)
                    MThrowInvalidFileContents(NoAIFFSamples);
                // Checked before ReadBlock allocates, so a size beyond the stream fails here.
                reader.Require(offset + n, NoAIFFSamples);
                reader.Skip(offset);
                const std::unique_ptr<uint8_t[]> bytes = reader.ReadBlock(int32_t(n), NoAIFFSamples);
                // AIFF samples are big-endian, and 8-bit ones signed.
                if (bits == 8) {
                    buffer.ImportSignedPCM8(bytes.get(), int32_t(n), channels);
                } else {
                    // Each sample of bits / 8 bytes is reversed into the byte order ImportPCM
                    // reads for WAV data.
                    MSwapByteOrder(bytes.get(), int32_t(n), bits / 8);
                    buffer.ImportPCM(bytes.get(), int32_t(n), bits, channels, false, 0);
                }
                // Chunks after the sound data are not read.
                return;
            } else {
                reader.Skip(int64_t(size) + (size & 1));
            }
        }
    });
}

void MLoadMAF(MSampleBuffer& buffer, MStream& stream)
{
    LoadInto(buffer, [&] {
        MChunkReader reader(stream);
        uint8_t header[60];
        reader.Read(header, 60, "No MAF header found.");
        // The 60-byte header holds the id at 0 and little-endian rate, channels, frames and peak
        // bits at 36, 40, 44 and 48.
        const auto rate = int32_t(MLittleEndian32(header + 36));
        const auto channels = int32_t(MLittleEndian32(header + 40));
        const auto frames = int32_t(MLittleEndian32(header + 44));
        const uint32_t peakBits = MLittleEndian32(header + 48);
        if (!MIsChunkId(header, "MAF1") || rate <= 0 || channels <= 0 || frames <= 0)
            MThrowInvalidFileContents("Invalid MAF header.");

        float peak;
        // The peak is stored as the bit pattern of a float, copied into one unchanged.
        std::memcpy(&peak, &peakBits, 4);
        buffer.SetSourceBits(32);
        buffer.SetSampleRate(rate);
        buffer.SetPeak(peak);
        // Samples scale from full int32 range to ±peak: with peak 0.5, 2147483647 becomes 0.5.
        const double scale = peak / 2147483647.0;
        // Channels beyond the eighth are never read.
        const int32_t kept = std::min(channels, MSampleBuffer::MaxChannels);
        // Computed in 64 bits so that channels · frames · 4 cannot overflow before the check.
        reader.Require(int64_t(kept) * frames * 4, "Could not load samples.");
        buffer.SetSize(kept, frames);
        for (int32_t c = 0; c < kept; ++c) {
            int32_t block[1024];
            float* samples = buffer.GetChannel(c);
            // Each channel's samples lie together, read in stack blocks of 1024 (4 KiB), so the
            // channels past kept are simply left unread.
            for (int32_t done = 0; done < frames; done += 1024) {
                const int32_t count = std::min(frames - done, 1024);
                reader.Read(block, count * 4, "Could not load samples.");
                for (int32_t i = 0; i < count; ++i)
                    samples[done + i] = float(block[i] * scale);
            }
        }
    });
}

void MLoadFromFile(MSampleBuffer& buffer, const MString& path, void (*load)(MSampleBuffer&, MStream&))
{
    // Freed before opening so that a file that cannot be opened also leaves the buffer empty.
    buffer.Free();
    MStdFileStream stream(path, MStdFileStream::ModeRead);
    load(buffer, stream);
}

void MLoadWAV(MSampleBuffer& buffer, const MString& path) { MLoadFromFile(buffer, path, MLoadWAV); }
void MLoadAIFF(MSampleBuffer& buffer, const MString& path) { MLoadFromFile(buffer, path, MLoadAIFF); }
void MLoadMAF(MSampleBuffer& buffer, const MString& path) { MLoadFromFile(buffer, path, MLoadMAF); }

namespace {

using PathReader = void (*)(MSampleBuffer&, const MString&);

// The reader an extension names; null for any other extension.
PathReader ReaderForExtension(const MString& ext)
{
    if (ext == MString("mp3"))
        return MLoadMPEG;
    if (ext == MString("flac"))
        return MLoadFLAC;
    if (ext == MString("wav"))
        return MLoadWAV;
    // Any extension starting with aif, such as aif, aiff or aifc, selects the AIFF reader.
    if (ext.Mid(0, 3) == MString("aif"))
        return MLoadAIFF;
    if (ext == MString("maf"))
        return MLoadMAF;
    return nullptr;
}

// Tries the readers in turn, each on the file opened anew; false when none reads it.
bool LoadByContents(MSampleBuffer& buffer, const MString& path, const MString& ext)
{
    // Only MException failures move on to the next reader; any other exception leaves the loop and
    // propagates.
    std::vector<PathReader> readers = {MLoadWAV, MLoadAIFF, MLoadMAF, MLoadFLAC};
    if (ext == MString("mpg") || ext == MString("mpeg"))
        readers.push_back(MLoadMPEG);
    for (const PathReader read : readers) {
        try {
            read(buffer, path);
            return true;
        } catch (const MException&) {
        }
    }
    return false;
}

} // namespace

void MLoadAudioFile(MSampleBuffer& buffer, const MString& path)
{
    const MString ext = MFile::GetExtension(path);
    // With a known extension there is no fallback: that reader's error reaches the caller.
    if (const PathReader read = ReaderForExtension(ext))
        read(buffer, path);
    else if (!LoadByContents(buffer, path, ext))
        throw MException(MStringFormatter(TranslateText("Unknown audio format {0}.")).Arg(path).ToString(),
                         MErrorGeneral);
    // Catches a reader that succeeds yet leaves no samples.
    if (buffer.GetLength() <= 0)
        throw MException(MString("Empty audio file."), MErrorGeneral);
}
