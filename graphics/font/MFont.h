#pragma once

#include "foundation/core/MPoint.h"
#include "graphics/font/MFontDescriptor.h"
#include "graphics/font/MFontGlyph.h"

#include <cstdint>
#include <memory>

class MMemoryStream;
struct FT_SizeRec_;

// A face opened through the font engine at one size, with emulated bold or
// italic when the face lacks them, and a cache of rendered glyphs: codes 0 to
// 255 in a direct table, every other code in the glyph hash.
class MFont : public MFontDescriptor {
public:
    MFont() = default;
    MFont(const MFont&) = delete;
    MFont& operator=(const MFont&) = delete;
    ~MFont() override;

    void SetFromFace(FT_FaceRec_* face) override;
    virtual void ClearCache();
    // The face goes; path, family and style bits stay.
    virtual void Close();
    // The file that GetSystemFontDescriptor chooses, with the missing styles emulated.
    virtual void OpenSystemFont(const MString& family, bool bold, bool italic, bool anyStyle);
    virtual void OpenFile(const MFontDescriptor& descriptor);
    // The font keeps its own copy of the bytes.
    virtual void OpenMemory(const void* data, int32_t size);
    // Emulates what the face lacks: bold by a horizontal stretch of a quarter,
    // italic by a shear of a quarter. Sets style bits, never clears them.
    virtual void SetStyle(bool bold, bool italic);
    // Points (pixels at 72 dpi) when both are 0 or more, a width of 0 meaning
    // the size; pixels when either is negative (their negated values).
    virtual void SetSize(double size, double width);
    virtual void RenderGlyph(MChar ch, MFontGlyph* glyph);
    // Owned by the font; valid until ClearCache, Close, SetStyle, SetSize or
    // destruction. Final, so that the layout's calls of a cached glyph inline.
    virtual MFontGlyph* GetGlyph(MChar ch) final
    {
        if (upperCase_)
            ch = ch.ToUpperAscii();
        if (ch.Code() < 256 && directGlyphs_[ch.Code()].rendered)
            return &directGlyphs_[ch.Code()];
        return RenderOrFindGlyph(ch);
    }

    void OpenMemoryStream(MMemoryStream& stream);
    bool IsOpen() const { return face_ != nullptr; }

    int32_t GetAscender() const { return ascender_; }
    int32_t GetDescent() const { return descent_; }
    int32_t GetLineHeight() const { return lineHeight_ + verticalSpace_; }
    double GetSize() const { return size_; }
    double GetWidth() const { return width_; }

    // Set before the first glyph is used: none of them clears the cache.
    void SetCharSpacing(float spacing) { charSpacing_ = spacing; }
    void SetVerticalShift(int32_t shift) { verticalShift_ = shift; }
    void SetVerticalSpace(int32_t space) { verticalSpace_ = space; }
    void SetUpperCase(bool upperCase) { upperCase_ = upperCase; }
    float GetCharSpacing() const { return charSpacing_; }
    int32_t GetVerticalShift() const { return verticalShift_; }
    int32_t GetVerticalSpace() const { return verticalSpace_; }
    bool GetUpperCase() const { return upperCase_; }

    // Text measuring (see MTextLayout.cpp).
    // Widest line and total height; lines break only at line feeds.
    MPoint GetTextSize(const MString& text);
    // Every character's advance on one line, control characters included.
    int32_t GetTextWidth(const MString& text) { return GetTextWidth(text, 0, text.GetLength()); }
    // The same for count characters from the index, without a copy of them.
    int32_t GetTextWidth(const MString& text, int32_t from, int32_t count);
    // Leading characters (from the index) that fit on one line.
    int32_t CountFittingCharacters(const MString& text, int32_t maximumWidth, int32_t from = 0);
    // Characters of the first word-wrapped line that starts at the index.
    int32_t CountFittingCharactersWrapped(const MString& text, int32_t maximumWidth, int32_t from = 0);

    // The system font list (see MSystemFontList.cpp).
    static void ReScanSystemFonts();
    // Scans once per process.
    static void EnsureSystemFontsScanned();
    static int32_t GetSystemFontCount();
    // Entry 0 of the sorted list; the list must not be empty.
    static const MFontDescriptor& GetFirstSystemFont();

    // The engine's shutdown forgets the face without releasing it twice.
    void ForgetFace();

private:
    // GetGlyph beyond a rendered record of the direct table.
    MFontGlyph* RenderOrFindGlyph(MChar ch);
    void OpenFace(const MString& path, const void* data, int32_t size);
    // Makes the face render for this font: its size and emulated style.
    // Called under the engine lock, since fonts of one file share the face.
    void SelectOnFace();

    FT_FaceRec_* face_ = nullptr;
    FT_SizeRec_* faceSize_ = nullptr; // this font's size on the shared face
    bool emulatedBold_ = false;
    bool emulatedItalic_ = false;
    std::unique_ptr<uint8_t[]> faceBytes_; // what a face opened from memory reads
    double size_ = 0;
    double width_ = 0;
    MFontGlyph directGlyphs_[256];
    MFontGlyphHash glyphHash_;
    int32_t ascender_ = 0;
    int32_t descent_ = 0;
    int32_t lineHeight_ = 0;
    float charSpacing_ = 0;
    int32_t verticalShift_ = 0;
    int32_t verticalSpace_ = 0;
    bool upperCase_ = false;
};
