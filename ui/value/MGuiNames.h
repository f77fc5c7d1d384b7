#pragma once

#include "foundation/containers/MEnumNameTable.h"
#include "foundation/text/MString.h"

#include <cstdint>

class MXMLItem;

// The GUI enumerations that only the window system and its controls name.
enum class MStdCursor : int32_t {
    Arrow,
    Wait,
    Cross,
    IBeam,
    Link,
    No,
    Pen,
    Eraser,
    Selection,
    Move,
    Size,
    ArrowUD,
    ArrowLR,
    Hollow
};
enum class MCaptionType : int32_t { None, Small, Normal, Large };
enum class MModalValue : int32_t { None, Ok, Cancel, Yes, No };
enum class MCheckBoxState : int32_t { Off, On, Grayed };
enum class MControlType : int32_t {
    Empty,
    NoBackground,
    Window,
    Panel,
    Control,
    Static,
    Button,
    CaptionButton,
    CheckBox,
    Tracker,
    Rotator,
    Knob,
    HScrollBar,
    VScrollBar,
    Edit,
    Switcher,
    ProgressBar,
    ListBox,
    TreeControl,
    TabSet,
    Menu,
    MenuBar
};
// Placement in a rectangle: 1 left, 2 right, 4 top, 8 bottom; an axis without
// its bits is centred, one with both is aligned to its leading edge.
enum MAlignment : uint8_t { AlignLeft = 1, AlignRight = 2, AlignTop = 4, AlignBottom = 8 };

extern const MEnumNameTable MStdCursorTable;
extern const MEnumNameTable MCaptionTypeTable;
extern const MEnumNameTable MModalValueTable;
extern const MEnumNameTable MCheckBoxStateTable;
extern const MEnumNameTable MControlTypeTable;
extern const MEnumNameTable MAlignmentTable;
extern const MEnumNameTable MEditorModeTable;
extern const MEnumNameTable MGradientTypeTable;
extern const MEnumNameTable MCornerTypeTable;
extern const MEnumNameTable MInversionTable;

// By name, ASCII case ignored: an empty or unknown name gives 0.
int32_t MParseStdCursor(const MString& name);
int32_t MParseCaptionType(const MString& name);
int32_t MParseModalValue(const MString& name);
int32_t MParseCheckBoxState(const MString& name);
int32_t MParseControlType(const MString& name);
// An empty name gives 0; an unknown one throws.
uint8_t MParseAlignment(const MString& name);

// The user's editor mode ("Sliders", "Knobs", "Buttons") from an attribute:
// missing gives 2 (buttons), empty or unknown 0 (sliders).
int32_t MReadEditorMode(MXMLItem& item, const MString& attribute);
// A style element's gradient type, corner type or inversion: a missing attribute
// gives the fallback, a present one its parse (unknown gives 0).
int32_t MReadGradientType(MXMLItem& item, const MString& attribute, int32_t fallback);
int32_t MReadCornerType(MXMLItem& item, const MString& attribute, int32_t fallback);
int32_t MReadInversion(MXMLItem& item, const MString& attribute, int32_t fallback);
