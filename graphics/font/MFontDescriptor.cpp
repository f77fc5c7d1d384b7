/*
 * Holds a font's path, family name and italic and bold bits, fills them from a FreeType face, and
 * orders descriptors by family, then by style.
 */
#include "graphics/font/MFontDescriptor.h"

#include "foundation/core/MException.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// The engine's names are 8-bit: each byte becomes the character of that code.
MString WidenBytes(const char* text)
{
    MString result;
    for (const char* p = text; *p; ++p)
        result.AppendChar(MChar(char16_t(uint8_t(*p))));
    return result;
}

} // namespace

MFontDescriptor& MFontDescriptor::operator=(const MFontDescriptor& other)
{
    path_ = other.path_;
    family_ = other.family_;
    // Only the italic and bold bits are copied; any other bits of this descriptor stay.
    styleFlags_
        = uint8_t((styleFlags_ & ~(ItalicFlag | BoldFlag)) | (other.styleFlags_ & (ItalicFlag | BoldFlag)));
    return *this;
}

void MFontDescriptor::SetFromFace(FT_FaceRec_* face)
{
    if (face->family_name == nullptr)
        throw MException(MString("Invalid font family name."), MErrorGeneral);
    family_ = WidenBytes(face->family_name);
    if (face->style_name != nullptr && face->style_name[0] != 0) {
        const MString style = WidenBytes(face->style_name);
        // Any other style name becomes part of the family, so faces with those styles get distinct
        // families.
        if (style != MString("regular") && style != MString("italic") && style != MString("bold")) {
            family_.AppendChar(u' ');
            family_.Append(style);
        }
    }
    SetStyleFlag(ItalicFlag, face->style_flags & FT_STYLE_FLAG_ITALIC);
    SetStyleFlag(BoldFlag, face->style_flags & FT_STYLE_FLAG_BOLD);
}

int MFontDescriptor::Compare(const MFontDescriptor& a, const MFontDescriptor& b)
{
    const int r = a.family_.Compare(b.family_, INT32_MAX);
    if (r != 0)
        return r;
    // The style part sums both differences: italic alone against bold alone gives 1 - 1 = 0, so
    // the two count as equal.
    return (int(a.IsItalic()) - int(b.IsItalic())) + (int(a.IsBold()) - int(b.IsBold()));
}
