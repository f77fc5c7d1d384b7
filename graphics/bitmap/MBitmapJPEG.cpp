#include "graphics/bitmap/MBitmap.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MStream.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "graphics/bitmap/MImageInput.h"

#include <csetjmp>
#include <cstdio>
#include <exception>

#include <jerror.h>
#include <jpeglib.h>

// The library ends a failed decode through its error exit, which must not
// return and must not throw through the library's C frames: it jumps back to
// the frame that started the decode, which holds no object with a destructor;
// the caller then destroys the decompressor and throws.

namespace {

constexpr int32_t SourceBufferSize = 4096;
// Every 8 x 8 block of a Huffman-coded component takes at least one bit, and
// some component has at least a quarter of the image's resolution, so a byte
// of data holds at most this many pixels of a whole image. Arithmetic-coded
// images are held to the same bound.
constexpr int64_t MaxPixelsPerByte = 2048;

struct JPEGErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// What the source manager works on, kept by the caller; the manager itself
// lives in the library's pool, which runs no destructors.
struct JPEGStreamState {
    MStream* stream;
    std::exception_ptr streamError;
};

} // namespace

// The source manager: the stream read in blocks of 4096 bytes.
struct MJPEGStreamSource {
    jpeg_source_mgr manager;
    JPEGStreamState* state;
    JOCTET* buffer;
    bool startOfFile;
};

void MJPEGErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JPEGErrorManager*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

namespace {

void InitSource(j_decompress_ptr info)
{
    reinterpret_cast<MJPEGStreamSource*>(info->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<MJPEGStreamSource*>(info->src);
    int32_t got = 0;
    bool failed = false;
    try {
        got = source->state->stream->Read(source->buffer, SourceBufferSize);
    } catch (...) {
        source->state->streamError = std::current_exception();
        failed = true;
    }
    if (failed)
        ERREXIT(info, JERR_FILE_READ);
    if (got <= 0) {
        if (source->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        // Ends the image where the data ends; the rows not yet decoded stay grey.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(got);
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* manager = info->src;
    while (count > long(manager->bytes_in_buffer)) {
        count -= long(manager->bytes_in_buffer);
        manager->fill_input_buffer(info);
    }
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

[[noreturn]] void FailDecode(JPEGErrorManager& errors, const char* reason)
{
    std::snprintf(errors.message, sizeof errors.message, "%s", reason);
    std::longjmp(errors.jump, 1);
}

// Refuses a size over the pixel cap or beyond what the data left can hold,
// before the library or the bitmap allocates for it. A stream that cannot
// tell its size passes the data check.
void CheckClaimedSize(jpeg_decompress_struct& info, JPEGErrorManager& errors, JPEGStreamState& state)
{
    const int64_t pixels = int64_t(info.image_width) * info.image_height;
    if (!MImageSizeAllowed(info.image_width, info.image_height))
        FailDecode(errors, "Image too large");
    int64_t left = 0;
    try {
        left = MStreamBytesLeft(*state.stream);
    } catch (...) {
        state.streamError = std::current_exception();
    }
    if (state.streamError)
        FailDecode(errors, "Read error");
    if (left >= 0 && (left + int64_t(info.src->bytes_in_buffer)) * MaxPixelsPerByte < pixels)
        FailDecode(errors, "Image larger than its data");
}

// Decodes into the bitmap; false when the library failed. Colour comes out
// as B, G, R, 255 straight into the pixel rows, grey widened to colour.
bool DecodeJPEG(jpeg_decompress_struct& info, JPEGErrorManager& errors, JPEGStreamState& state,
                MBitmap& bitmap)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    auto* source = static_cast<MJPEGStreamSource*>(info.mem->alloc_small(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(MJPEGStreamSource)));
    source->buffer = static_cast<JOCTET*>(
        info.mem->alloc_small(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, SourceBufferSize));
    source->state = &state;
    source->startOfFile = true;
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
    info.src = &source->manager;

    jpeg_read_header(&info, TRUE);
    CheckClaimedSize(info, errors, state);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    bitmap.SetSize(int32_t(info.output_width), int32_t(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(bitmap.GetPixelAddress(0, int32_t(info.output_scanline)));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

void MBitmap::LoadJPEG(MStream& stream)
{
    Free();
    jpeg_decompress_struct info {};
    JPEGErrorManager errors {};
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = MJPEGErrorExit;
    JPEGStreamState state {&stream, nullptr};
    const bool decoded = DecodeJPEG(info, errors, state, *this);
    jpeg_destroy_decompress(&info);
    if (decoded)
        return;
    if (state.streamError)
        std::rethrow_exception(state.streamError);
    throw MException(MStringFormatter(TranslateText("Error loading JPEG file - {0}"))
                         .Arg(MString::FromUTF8(errors.message))
                         .ToString(),
                     MErrorGeneral);
}
