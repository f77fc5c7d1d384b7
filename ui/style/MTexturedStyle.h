#pragma once

#include "ui/style/MBaseStyle.h"
#include "ui/style/MStyleElements.h"

#include <cstdint>

// The first step at least the factor (in whole percent, halves up); 2 above
// the last and for a factor that is no number.
int32_t MGetSizeStep(double factor);
double MGetSizeStepFactor(int32_t step);

// Where content starts inside a control of one type, and the set that paints the type.
struct MControlLook {
    MPoint border;
    MPoint contentOffset;
    uint8_t invertOnClick = 0;
    const MImageSet* imageSet = nullptr;
};

// Where a slider's value button, pointers and positions 0 and 1 lie in its track.
struct MSliderGeometry {
    MRect track;
    MRect valueButton;
    MPoint pointerSize;
    int32_t start = 0;
    int32_t end = 0;
};

// The style painted from a style file: every control type's look is built from
// the image sets of its element in the definition.
class MTexturedStyle : public MBaseStyle {
public:
    class ControlCaptionInstance;

    // An absent position of a slider.
    static constexpr double NoPosition = 1.7e308;

    MTexturedStyle();
    ~MTexturedStyle() override;

    void GetClassInfo(MStyleClassInfo& info) override;
    // Chooses a style file and loads it; the caller parses it afterwards. A
    // colour scheme that cannot be decoded throws before anything changes.
    void LoadSettings(MXMLItem& settings) override;
    void SaveSettings(MXMLItem& settings) override;
    void ParseStyle(MWindows* owner) override;
    // The configuration window, modal; defined beside the style's dialogs in controls/dialogs.
    bool ShowConfiguration(MControl* parent) override;
    void ComputeControlRects(MControl* control, MRect& clientRect, MRect& layoutArea) override;
    MPoint GetCollapsedSize(MControl* control) override;
    MPoint ComputeOuterSize(MControl* control, int32_t clientX, int32_t clientY, int32_t borderKind) override;
    void PrepareControlColors(MControl* control) override;
    bool PaintControl(MControl* control, MDrawer& drawer) override;
    void OffsetPressedContent(MControl* control, MRect& rect) override;
    double GetTrackerPosition(MControl* control, int32_t position) override;
    MRect GetTrackerValueButtonRect(MControl* control) override;
    void HandleScrollBarEvent(MControl* control, const MSystemEvent& event) override;
    MStdCursor GetScrollBarCursor(MControl* control, MPoint point, MCursor*& cursor) override;
    void PaintItemCheckBox(MControl* control, MDrawer& drawer, int32_t features, MRect rect) override;
    void PaintItemSelection(MControl* control, MDrawer& drawer, MRect rect, int32_t features,
                            bool current) override;
    void PaintTreeExpander(MControl* control, MDrawer& drawer, MRect rect, int32_t x, int32_t y,
                           bool open) override;
    void PaintTreeLine(MControl* control, MDrawer& drawer, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2) override;
    void PaintTabItem(MControl* control, MDrawer& drawer, MRect rect, bool selected) override;
    void PaintMenuBarItem(MControl* control, MDrawer& drawer, MRect rect, bool selected, bool enabled) override;
    void PaintSplitterBar(MControl* control, MDrawer& drawer, MRect rect, int32_t orientation,
                          bool pressed) override;
    bool UseInvertedColors(MControl* control, MDrawState state) override;
    int32_t GetCaptionHeight(int32_t type, int32_t captionType, bool useWindowBorders) override;
    MPoint GetControlBorders(int32_t type, int32_t kind) override;
    // Creates or refreshes the control's caption panel and buttons.
    void AttachControl(MControl* control) override;
    void DetachControl(MControl* control) override;
    MControl* GetCaptionButtonControl(MControl* control, MCaptionButton* button) override;
    // The caption text over the caption panel's area.
    void PaintCaption(MControl* control, MDrawer& drawer);

    // The slider geometry of a type over a track rectangle.
    MSliderGeometry GetSliderGeometry(MControl* control, int32_t type, MRect track);
    // Paints a slider between positions a and b (NoPosition when absent);
    // false when it has painted the control's own content under its pointers.
    bool PaintSlider(MControl* control, MDrawer& drawer, double a, double b, bool hasValue, bool hasMaximum);
    // Paints a rotary at position v.
    void PaintRotary(MControl* control, MDrawer& drawer, double v);
    // The rectangle of a rotary's value text.
    MRect GetRotaryContentRect(MControl* control);

    const MString& GetCurrentStyleName() const { return currentStyleName_; }
    const MString& GetDefaultStyleName() const { return defaultStyleName_; }
    const MControlLook& GetLook(int32_t type) const { return looks_[type]; }
    // The element of a caption-capable type (switchers as edits); null for the others.
    const MCaptionedElement* GetCaptionedElement(int32_t type) const;
    const MCaptionElement* GetCaptionElement(int32_t type, int32_t captionType) const;
    const MButtonElement& GetButton(bool caption) const { return caption ? captionButton_ : button_; }
    const MCheckElement& GetCheck(bool radio) const { return radio ? radioButton_ : checkBox_; }
    const MSliderElement& GetSlider(int32_t type) const;
    const MRotaryElement& GetRotary(int32_t type) const;
    const MScrollBarElement& GetScrollBar(bool vertical) const { return vertical ? vScrollBar_ : hScrollBar_; }
    const MItemBarElement& GetItemBar(bool menuBar) const { return menuBar ? menuBar_ : tabSet_; }
    MAlphaMask* GetCheckMask(int32_t state) { return &checkMasks_[state]; }
    uint8_t GetCheckAlpha() const { return checkAlpha_; }
    int32_t GetTreeCrossOffset() const { return treeCrossOffset_; }

    // Sets the control's inverted-text flag by the state; true for "By the parent".
    static bool ApplyInversion(const MStyleState& state, MControl* control);

private:
    using Type = MControlType;
    static constexpr int32_t Of(Type type) { return int32_t(type); }

    struct SelectorPair {
        MImageSet selector, selectedItem;
    };

    // Loads a style file of the styles folder by name; false when the name leaves the folder.
    bool LoadStyleFile(const MString& folder, const MString& name);
    void LoadFromSettingsFile(const MString& folder);
    void LoadFirstStyleFile(const MString& folder);
    // The style of the name (empty: the default one) from the folder, else its
    // "settings.xml" choice, else its first style file.
    void LoadFromFolder(const MString& folder, const MString& name);
    void RaiseSizes(int32_t type, MPoint size);
    void BuildLooks();
    void PaintCaptioned(MControl* control, MDrawer& drawer, const MCaptionedElement& element, MRect r,
                        MDrawState state);
    void PaintWindowGrip(MControl* control, MDrawer& drawer, MRect r);
    void PaintCheckBox(MControl* control, MDrawer& drawer, MRect r, MDrawState state);
    void PaintScrollBar(MControl* control, MDrawer& drawer, MRect r, MDrawState state);
    void PaintBarItem(MControl* control, MDrawer& drawer, const MImageSet& set, MRect rect, MDrawState state);
    MColor GetTreeLineColor(MControl* control);

    MControlLook looks_[TypeCount];
    MCaptionedElement window_, panel_, control_, menu_, edit_;
    MButtonElement button_, captionButton_;
    MCheckElement checkBox_, radioButton_;
    MSliderElement tracker_, progressBar_;
    MRotaryElement rotator_, knob_;
    MScrollBarElement hScrollBar_, vScrollBar_;
    MItemBarElement tabSet_, menuBar_;
    MAlphaMask checkMasks_[3];
    uint8_t checkAlpha_ = 255;
    SelectorPair list_, menuSelection_;
    int32_t treeCrossOffset_ = 3;
    uint8_t treeLineInversion_ = 0;
    MImageSet vSplitter_, hSplitter_;
    MString currentStyleName_;
    MString defaultStyleName_;
};
