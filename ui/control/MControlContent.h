#pragma once

#include "foundation/system/MSynchronizer.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "ui/control/MControl.h"
#include "ui/value/MContent.h"

#include <cstdint>

// The base of the controls that show one content: sizing from the content
// (plastic sizing for wrapping text), painting it into the content
// rectangle, and an optional text turned by a quarter.
class MControlContent : public MControl {
public:
    MControlContent(MControl* parent, const MString& name, const MContent& content);
    ~MControlContent() override;

    // Called with each new content; the base does nothing.
    virtual void OnContentChanged(const MContent& content);
    // A copy of the content to measure and paint; subclasses may compute it.
    virtual MContent GetContent();
    virtual MContent& GetContentRef();

    void LoadXmlAttributes(MXMLItem& item) override;
    void ReleaseStyleData() override;
    MPoint GetContentSize() override;
    int32_t ComputePlasticSize(bool givenIsHeight, int32_t given) override;
    bool PaintBackground(MDrawer& drawer) override;
    void Paint(MDrawer& drawer) override;

    // Shares the content's record; notifies and invalidates even when equal.
    void SetContent(const MContent& content);
    // A text shown turned: direction 0 reads from top to bottom, any other
    // from bottom to top. It replaces the content when next measured or painted.
    void SetRotatedText(const MString& text, uint8_t direction);
    // A centred single-line label.
    void MakeCenteredLabel();

private:
    void RenderRotatedText();

    MContent content_;
    MLock contentLock_;
    MString rotatedText_;
    MAlphaMask rotatedMask_;
    uint8_t rotation_ = 0;
};

// The content's height laid out at the width (its natural height for a width
// of 0 or less), measured with a drawer of the control.
int32_t MComputeContentHeight(MControl* control, const MContent& content, int32_t width);
