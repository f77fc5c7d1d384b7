/*
 * Opens font faces from files or memory through FreeType, sizes them, emulates missing bold and
 * italic with a transform, and renders glyphs into a cache of coverage masks. Every open goes
 * through OpenFace, which closes any old face first and registers the new one; SetSize must follow
 * before the metrics are set. Engine calls run under MFontEngineLock, and SelectOnFace comes
 * before each sizing or rendering because fonts of one file share the face. SetStyle and SetSize
 * clear the glyph cache before they change anything.
 */
#include "graphics/font/MFont.h"

#include "foundation/core/MException.h"
#include "foundation/core/MStandardErrors.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/text/MTranslation.h"
#include "graphics/font/MFontEngine.h"
#include "graphics/font/MGlyphCoverage.h"
#include "graphics/font/MSystemFontList.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SIZES_H

#include <cmath>
#include <cstring>

namespace {

// Glyphs come back already rendered to a bitmap, hinted by the engine's own auto-hinter.
constexpr FT_Int32 GlyphLoadFlags = FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT;

[[noreturn]] void ThrowSizeRefused()
{
    throw MException(TranslateText("Unable to accept required font size."), MErrorGeneral);
}

// A 26.6 or pixel size argument, refused when it does not fit the engine's range.
FT_F26Dot6 TruncatedSize(double value)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // values beyond 32 bits.
    if (!(std::fabs(value) < 2147483647.0))
        ThrowSizeRefused();
    return FT_F26Dot6(value);
}

// A pixel size argument (negated); the negation of a positive value, which
// would wrap to a huge unsigned size, counts as 0: the other dimension's size.
FT_UInt PixelSize(double value)
{
    const FT_F26Dot6 pixels = TruncatedSize(-value);
    // For -12 the result is 12 pixels; for 5 the negation is -5, which gives 0.
    return pixels > 0 ? FT_UInt(pixels) : 0;
}

// The glyph slot's bitmap as 8-bit coverage (null when it has no pixels or
// comes in a form the engine cannot convert).
std::unique_ptr<MAlphaMask> CoverageOf(const FT_Bitmap& bitmap)
{
    if (bitmap.width == 0 || bitmap.rows == 0)
        return nullptr;
    auto mask = std::make_unique<MAlphaMask>();
    MGlyphBitmapView view {bitmap.buffer, int32_t(bitmap.width),   int32_t(bitmap.rows),
                           bitmap.pitch,  MGlyphBitmapView::Gray8, bitmap.num_grays};
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        MCopyGlyphCoverage(view, *mask);
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        view.format = MGlyphBitmapView::Mono1;
        MCopyGlyphCoverage(view, *mask);
    } else {
        // Other pixel modes are converted to one byte per pixel with alignment 1; the conversion
        // uses the shared library, so it needs the engine lock.
        MLocker locker(&MFontEngineLock());
        FT_Bitmap converted;
        FT_Bitmap_Init(&converted);
        // A conversion that changes the bitmap's size is refused as well.
        const bool ok = FT_Bitmap_Convert(MGetFontLibrary(), &bitmap, &converted, 1) == 0
            && converted.width == bitmap.width && converted.rows == bitmap.rows;
        if (ok) {
            MCopyGlyphCoverage({converted.buffer, int32_t(converted.width), int32_t(converted.rows),
                                converted.pitch, MGlyphBitmapView::Gray8, converted.num_grays},
                               *mask);
        }
        FT_Bitmap_Done(MGetFontLibrary(), &converted);
        if (!ok)
            return nullptr;
    }
    return mask;
}

} // namespace

MFont::~MFont() { Close(); }

void MFont::SetFromFace(FT_FaceRec_* face) { MFontDescriptor::SetFromFace(face); }

void MFont::ClearCache()
{
    for (MFontGlyph& glyph : directGlyphs_)
        glyph.Invalidate();
    glyphHash_.Clear();
}

void MFont::Close()
{
    ClearCache();
    MLocker locker(&MFontEngineLock());
    if (face_ != nullptr) {
        FT_Done_Size(faceSize_);
        MReleaseFace(face_);
        ForgetFace();
    }
}

void MFont::ForgetFace()
{
    ClearCache();
    face_ = nullptr;
    faceSize_ = nullptr;
    emulatedBold_ = emulatedItalic_ = false;
    // In Close this runs after the face is released, which a memory face needs, since it reads
    // these bytes.
    faceBytes_.reset();
    MUnregisterOpenFont(this);
}

void MFont::OpenFace(const MString& path, const void* data, int32_t size)
{
    Close();
    MLocker locker(&MFontEngineLock());
    FT_Face face = nullptr;
    FT_Error error;
    if (data == nullptr) {
        error = MAcquireFileFace(path, &face);
    } else {
        // The engine reads a memory face in place for as long as it is open.
        faceBytes_ = std::make_unique<uint8_t[]>(size_t(size));
        std::memcpy(faceBytes_.get(), data, size_t(size));
        error = FT_New_Memory_Face(MGetFontLibrary(), faceBytes_.get(), size, 0, &face);
    }
    // A face whose size object cannot be made is released again, and that error falls into the
    // same throw below.
    if (error == 0 && (error = FT_New_Size(face, &faceSize_)) != 0)
        MReleaseFace(face);
    if (error != 0) {
        faceSize_ = nullptr;
        faceBytes_.reset();
        const char* reason
            = error == FT_Err_Unknown_File_Format ? "Unknown font file format." : "Invalid font file format.";
        MThrowInvalidFileContents(reason);
    }
    face_ = face;
    MRegisterOpenFont(this);
    try {
        SetFromFace(face_);
    } catch (...) {
        Close(); // a face without a family is not kept open
        throw;
    }
    // A fresh face has no size yet: the metrics read 0 until SetSize sets them.
    ascender_ = descent_ = lineHeight_ = 0;
}

void MFont::OpenFile(const MFontDescriptor& descriptor)
{
    const MString path = descriptor.GetPath(); // the descriptor may be this font
    OpenFace(path, nullptr, 0);
    // Recorded only once the open has succeeded, so a failed open leaves the old path.
    path_ = path;
}

void MFont::OpenMemory(const void* data, int32_t size) { OpenFace(MString(), data, size < 0 ? 0 : size); }

void MFont::OpenMemoryStream(MMemoryStream& stream)
{
    OpenMemory(stream.GetData(), int32_t(stream.GetSize()));
}

void MFont::OpenSystemFont(const MString& family, bool bold, bool italic, bool anyStyle)
{
    MFontDescriptor descriptor;
    GetSystemFontDescriptor(family, bold, italic, anyStyle, descriptor);
    OpenFile(descriptor);
    // The style comes after the open, so only what the face's own style bits lack is emulated.
    SetStyle(bold, italic);
}

void MFont::SetStyle(bool bold, bool italic)
{
    ClearCache();
    FT_Matrix matrix;
    if (italic && !IsItalic()) {
        SetStyleFlag(ItalicFlag, true);
        if (bold && !IsBold()) {
            SetStyleFlag(BoldFlag, true);
            // In 16.16 fixed point 81920 is 1.25, a stretch of x by a quarter, and 16384 adds a
            // quarter of y to x for the slant.
            matrix = {81920, 16384, 0, 65536};
        } else {
            matrix = {65536, 16384, 0, 65536};
        }
    } else if (bold && !IsBold()) {
        SetStyleFlag(BoldFlag, true);
        matrix = {81920, 0, 0, 65536};
    } else {
        return;
    }
    if (face_ != nullptr) {
        emulatedBold_ = matrix.xx != 65536;
        emulatedItalic_ = matrix.xy != 0;
    }
}

void MFont::SelectOnFace()
{
    FT_Activate_Size(faceSize_);
    FT_Matrix matrix {emulatedBold_ ? 81920 : 65536, emulatedItalic_ ? 16384 : 0, 0, 65536};
    // A null transform resets whatever a previous font on the same face left behind.
    FT_Set_Transform(face_, emulatedBold_ || emulatedItalic_ ? &matrix : nullptr, nullptr);
}

void MFont::SetSize(double size, double width)
{
    ClearCache();
    if (face_ == nullptr)
        ThrowSizeRefused();
    MLocker locker(&MFontEngineLock());
    SelectOnFace();
    FT_Error error;
    // Char size in 26.6 units at the engine's default resolution: 12 points becomes 768.
    if (size >= 0 && width >= 0)
        error = FT_Set_Char_Size(face_, TruncatedSize(width * 64), TruncatedSize(size * 64), 0, 0);
    else
        error = FT_Set_Pixel_Sizes(face_, PixelSize(width), PixelSize(size));
    const FT_Size_Metrics& metrics = faceSize_->metrics;
    if (error != 0 || metrics.height <= 0)
        ThrowSizeRefused();
    ascender_ = int32_t(metrics.ascender / 64);
    descent_ = -int32_t(metrics.descender / 64);
    // The line is at least ascender plus descent: 11 and 3 with a height of 13 give 14.
    lineHeight_ = std::max(ascender_ + descent_, int32_t(metrics.height / 64));
    size_ = size;
    width_ = width;
}

void MFont::RenderGlyph(MChar ch, MFontGlyph* glyph)
{
    glyph->Invalidate();
    glyph->advance = glyph->verticalAdvance = glyph->left = glyph->top = 0;
    if (face_ == nullptr) {
        // Marked rendered even without a face, so the empty record is not rendered again.
        glyph->rendered = true;
        return;
    }
    MLocker locker(&MFontEngineLock());
    SelectOnFace();
    if (FT_Load_Char(face_, ch.Code(), GlyphLoadFlags) == 0) {
        const FT_GlyphSlot slot = face_->glyph;
        glyph->mask = CoverageOf(slot->bitmap);
        // Rounded up after adding the spacing: an advance of 448 units (7 pixels) with spacing 0.5
        // gives 8.
        glyph->advance = int32_t(std::ceil(float(slot->advance.x) / 64.0f + charSpacing_));
        glyph->verticalAdvance = int32_t(slot->advance.y / 64);
        glyph->left = slot->bitmap_left;
        // top is the mask's first row below the line top: ascender 11, bitmap top 9, vertical
        // space 4 and no shift give 2 - 0 - 9 + 11 = 4.
        glyph->top = verticalSpace_ / 2 - verticalShift_ - slot->bitmap_top + ascender_;
    }
    glyph->rendered = true;
}

MFontGlyph* MFont::RenderOrFindGlyph(MChar ch)
{
    const char16_t code = ch.Code();
    if (code < 256) {
        MFontGlyph* glyph = &directGlyphs_[code];
        if (!glyph->rendered)
            RenderGlyph(ch, glyph);
        return glyph;
    }
    if (MFontGlyph* glyph = glyphHash_.Find(code))
        return glyph;
    // The unique_ptr frees the record if RenderGlyph throws; once the record is in the hash it is
    // released to it.
    auto glyph = std::make_unique<MFontGlyph>();
    RenderGlyph(ch, glyph.get());
    glyphHash_.Insert(code, glyph.get());
    return glyph.release();
}
