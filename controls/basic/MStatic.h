#pragma once

#include "ui/control/MControlContent.h"

// A text or image that takes neither the focus nor the mouse (both go to the parent).
class MStatic : public MControlContent {
public:
    // Without stretch the static takes no spare width (horizontal ratio 0).
    MStatic(MControl* parent, const MString& name, const MContent& content, bool stretch);
    ~MStatic() override;
};

// The caption beside a labelled control: left-aligned, wider by the style's "labelspace".
class MLabel : public MStatic {
public:
    MLabel(MControl* parent, const MString& name, const MContent& content);
    MPoint GetContentSize() override;
};

// Word-wrapping text; it never holds a single-line text it was given as text.
class MStaticMultiLine : public MStatic {
public:
    // The text with the flags, without the single-line flag; upper-case text off.
    MStaticMultiLine(MControl* parent, const MString& name, const MString& text, uint8_t textFlags);
    // The content as it is.
    MStaticMultiLine(MControl* parent, const MString& name, const MContent& content);

    // Sets a copy of the content without its single-line flag.
    void SetContent(const MContent& content);
};

// An explanatory text block that adapts its shape (about twice as wide as high).
class MStaticInfoPanel : public MStatic {
public:
    MStaticInfoPanel(MControl* parent, const MString& name, const MContent& content);
};
