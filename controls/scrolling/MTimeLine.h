#pragma once

#include "foundation/containers/MList.h"
#include "ui/control/MControl.h"

#include <cstdint>

class MContent;

// The steps of a wizard as a row of titles over a line with a dot per step:
// the current step opaque with a bigger dot, the others faded. It draws the
// owner's title list, which must outlive it, and takes no input.
class MTimeLine : public MControl {
public:
    using Titles = MList<MContent, MListOwnsItems>;

    MTimeLine(MControl* parent, const MString& name, Titles* titles);
    ~MTimeLine() override;

    MPoint GetContentSize() override;
    void Paint(MDrawer& drawer) override;

    // Does not repaint: the owner relays out its window after a step change.
    // An index outside the titles marks none.
    void SetCurrentIndex(const int32_t& index) { currentIndex_ = index; }
    int32_t GetCurrentIndex() const { return currentIndex_; }
    // The MStdFont of the current title; -1 keeps the control's own font.
    void SetCurrentFont(const int32_t& font) { currentFont_ = font; }

private:
    Titles* titles_;
    int32_t currentIndex_ = 0;
    int32_t currentFont_ = -1;
};
