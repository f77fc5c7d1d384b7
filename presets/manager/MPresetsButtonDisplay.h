#pragma once

class MContent;

// The presets caption button as its manager sees it: the place that shows
// the current preset's name. The caption button implements it and hands it
// to the manager while it exists.
class MPresetsButtonDisplay {
public:
    // The caption becomes the button's content and its control's.
    virtual void ShowPresetCaption(const MContent& caption) = 0;

protected:
    ~MPresetsButtonDisplay() = default;
};
