#pragma once

#include "foundation/core/MObject.h"
#include "foundation/text/MString.h"

#include <cstdint>

struct FT_FaceRec_;

// A font file named by path, family and style; no size.
class MFontDescriptor : public MObject {
public:
    static constexpr uint8_t ItalicFlag = 1;
    static constexpr uint8_t BoldFlag = 2;

    MFontDescriptor() = default;
    MFontDescriptor(const MFontDescriptor& other) : MObject() { *this = other; }
    // Path, family and the italic and bold bits; the other bits stay.
    MFontDescriptor& operator=(const MFontDescriptor& other);
    ~MFontDescriptor() override = default;

    // Family and style bits from an open face: a style name other than
    // regular, italic or bold becomes part of the family ("Name Semibold").
    virtual void SetFromFace(FT_FaceRec_* face);

    const MString& GetPath() const { return path_; }
    void SetPath(const MString& path) { path_ = path; }
    MString GetFamily() const { return family_; }
    void SetFamily(const MString& family) { family_ = family; }
    bool IsItalic() const { return styleFlags_ & ItalicFlag; }
    bool IsBold() const { return styleFlags_ & BoldFlag; }
    uint8_t GetStyleFlags() const { return styleFlags_; }
    void SetStyleFlag(uint8_t flag, bool on)
    {
        styleFlags_ = on ? uint8_t(styleFlags_ | flag) : uint8_t(styleFlags_ & ~flag);
    }
    // 0 when the whole family equals the name (case and accents ignored).
    int CompareFamily(const MString& family) const { return family_.Compare(family, INT32_MAX); }

    // The order of the system font list: family, then the number of style
    // flags set (regular, then bold or italic, then bold italic).
    static int Compare(const MFontDescriptor& a, const MFontDescriptor& b);

protected:
    MString path_;
    MString family_;
    uint8_t styleFlags_ = 0;
};
