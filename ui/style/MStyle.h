#pragma once

#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "foundation/events/MEvent.h"
#include "foundation/text/MString.h"
#include "graphics/color/MColor.h"
#include "graphics/drawer/MDrawTypes.h"
#include "graphics/drawer/MStdIds.h"
#include "ui/value/MGuiNames.h"

#include <cstdint>

class MAlphaMask;
class MBitmap;
class MCaptionButton;
class MControl;
class MCursor;
class MDrawer;
class MFont;
class MResourceLibrary;
class MStream;
class MStringList;
class MWindows;
class MXMLItem;
struct MSystemEvent;

// Information about a style class.
struct MStyleClassInfo {
    uint32_t first = 0;
    uint8_t version = 0;
    MString className;
    MString description;
    MString maker;
};

// How every control looks and how large it is: fonts, colours, icons, cursors,
// metrics, borders and caption heights per control type, and the painting of
// each control. Controls, drawers, layouts and windows talk only to this
// interface. A null control asks for the style's own value; state is the
// control's draw state.
class MStyle : public MEventTarget {
public:
    MStyle() = default;
    ~MStyle() override = default;

    virtual void GetClassInfo(MStyleClassInfo& info) = 0;
    virtual void LoadResources(MStream& stream) = 0;
    virtual void SetResources(MResourceLibrary* library) = 0;
    virtual void SaveResources(MStream& stream) = 0;
    // The override when set, else the shared data folder's "MStyles".
    virtual MString GetStylesDirectory();
    virtual void GetStyleList(MStringList& list);
    virtual void LoadSettings(MXMLItem& settings);
    virtual void SaveSettings(MXMLItem& settings);
    // Fills the tables from the definition; the base records the owner.
    virtual void ParseStyle(MWindows* owner);
    virtual bool ShowConfiguration(MControl* parent);
    virtual MAlphaMask* GetIcon(MStdIcon id, MControl* control, MDrawState state) = 0;
    virtual MBitmap* GetBitmap(MStdBitmap id, MControl* control, MDrawState state) = 0;
    virtual MFont* GetFont(MStdFont id, MControl* control, MDrawState state) = 0;
    virtual MCursor* GetCursor(MStdCursor id, MControl* control, MDrawState state) = 0;
    virtual MColor GetColor(MStdColor kind, MControl* control, MDrawState state) = 0;
    // The colour with its brightness matched to the style; the base answers it unchanged.
    virtual MColor MatchColorBrightness(MColor color, MControl* control, MDrawState state);
    virtual int32_t GetMetric(int32_t index) = 0;
    virtual uint8_t GetTextShadowAlpha(MControl* control);
    // Moves the rectangle's top below the control's caption.
    virtual void ApplyCaptionToRect(MControl* control, MRect& rect) = 0;
    virtual int32_t ClientToOuterSize(MControl* control, bool vertical, int32_t size) = 0;
    virtual int32_t OuterToClientSize(MControl* control, bool vertical, int32_t size) = 0;
    virtual void ComputeControlRects(MControl* control, MRect& clientRect, MRect& layoutArea) = 0;
    virtual bool IsSmallerThanCaption(MControl* control, MPoint size) = 0;
    virtual MPoint GetMinimalClientSize(MControl* control) = 0;
    virtual MPoint GetDefaultSize(MControl* control) = 0;
    virtual MPoint GetDefaultLayoutBorder(MControl* control);
    virtual MPoint GetCollapsedSize(MControl* control) = 0;
    virtual void CollapseControl(MControl* control) = 0;
    virtual MControl* GetCaptionButtonControl(MControl* control, MCaptionButton* button) = 0;
    virtual int32_t ScaleX(int32_t value);
    virtual int32_t ScaleY(int32_t value);
    // The whole control size around a client area.
    virtual MPoint ComputeOuterSize(MControl* control, int32_t clientX, int32_t clientY, int32_t borderKind)
        = 0;
    virtual void AttachControl(MControl* control) = 0;
    // Non-zero when the style handled the event for the control.
    virtual int32_t PreviewSystemEvent(MControl* control, const MSystemEvent& event) = 0;
    virtual void PrepareControlColors(MControl* control);
    // Paints the control's background; true when the control paints its content too.
    virtual bool PaintControl(MControl* control, MDrawer& drawer) = 0;
    virtual void DetachControl(MControl* control) = 0;
    // The base leaves the mask empty: the window stays rectangular.
    virtual void GetWindowShape(MControl* window, MAlphaMask& shape);
    virtual void OffsetPressedContent(MControl* control, MRect& rect) = 0;
    virtual double GetTrackerPosition(MControl* control, int32_t position) = 0;
    virtual MRect GetTrackerValueButtonRect(MControl* control) = 0;
    virtual void HandleScrollBarEvent(MControl* control, const MSystemEvent& event) = 0;
    virtual MStdCursor GetScrollBarCursor(MControl* control, MPoint point, MCursor*& cursor) = 0;
    virtual void PaintItemCheckBox(MControl* control, MDrawer& drawer, int32_t features, MRect rect) = 0;
    virtual void PaintItemSelection(MControl* control, MDrawer& drawer, MRect rect, int32_t features,
                                    bool current)
        = 0;
    virtual void PaintTreeExpander(MControl* control, MDrawer& drawer, MRect rect, int32_t x, int32_t y,
                                   bool open)
        = 0;
    virtual void PaintTreeLine(MControl* control, MDrawer& drawer, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2)
        = 0;
    virtual void PaintTabItem(MControl* control, MDrawer& drawer, MRect rect, bool selected) = 0;
    virtual void PaintMenuBarItem(MControl* control, MDrawer& drawer, MRect rect, bool selected, bool enabled)
        = 0;
    virtual void PaintSplitterBar(MControl* control, MDrawer& drawer, MRect rect, int32_t orientation,
                                  bool pressed)
        = 0;

    MWindows* GetOwner() const { return owner_; }
    void SetStylesDirectory(const MString& directory) { stylesDirectory_ = directory; }
    const MString& GetStylesDirectoryOverride() const { return stylesDirectory_; }

private:
    MWindows* owner_ = nullptr;
    MString stylesDirectory_;
};
