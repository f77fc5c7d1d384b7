#include "ui/style/MTexturedStyle.h"

#include "controls/basic/MCheckBox.h"
#include "controls/basic/MProgressBar.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/system/MFile.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/containers/MStringList.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MTextLayout.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlValue.h"
#include "ui/style/MControlCaptionInstance.h"
#include "ui/value/MValue.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Type = MControlType;

constexpr int32_t Of(Type t) { return int32_t(t); }

MXMLItem& Child(MXMLItem& parent, const char* name) { return *parent.GetOrAddSubItem(MString(name)); }

MDrawState WithBit(MDrawState state, uint8_t bit, bool on)
{
    state.Set(bit, on);
    return state;
}

MRect Intersect(const MRect& a, const MRect& b)
{
    return MRect(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2));
}

bool IsEmptyRect(const MRect& r) { return r.x2 < r.x1 || r.y2 < r.y1; }

} // namespace

int32_t MGetSizeStep(double factor)
{
    // Compared as a double, so no factor is ever converted out of range.
    const double percent = std::floor(factor * 100.0 + 0.5);
    for (int32_t i = 0; i < int32_t(std::size(MStyleSizeSteps)); ++i)
        if (MStyleSizeSteps[i] >= percent)
            return i;
    return 2;
}

double MGetSizeStepFactor(int32_t step) { return MStyleSizeSteps[step] * 0.01; }

MTexturedStyle::MTexturedStyle() : defaultStyleName_("Minimalistic") {}

MTexturedStyle::~MTexturedStyle() = default;

void MTexturedStyle::GetClassInfo(MStyleClassInfo& info)
{
    info.first = 0;
    info.version = 1;
    info.className = MString("MTexturedStyle");
    info.description = MString("Textured style");
    info.maker = MString();
}

// --- Choosing and loading a style ----------------------------------------------

bool MTexturedStyle::LoadStyleFile(const MString& folder, const MString& name)
{
    MString path;
    try {
        path = MFile::JoinPathContained(folder, name + ".mstyle");
    } catch (const MException&) {
        return false;
    }
    if (!MFile::Exists(path))
        return false;
    MStdFileStream file(path, MStdFileStream::ModeRead);
    LoadResources(file);
    return true;
}

void MTexturedStyle::LoadFromSettingsFile(const MString& folder)
{
    MXMLItem document;
    document.LoadFromFile(MFile::JoinPath(folder, MString("settings.xml")));
    MPoint screen(1024, 748);
    if (MWindowSystem* windowSystem = MWindows::GetGlobalWindowSystem())
        screen = windowSystem->GetPrimaryScreenRect().GetSize();
    MXMLItemIterator it(&document, MString("Default"));
    while (MXMLItem* entry = it.Next()) {
        const int64_t maxX = entry->GetAttribute(MString("MaxX"), int64_t(2147483647));
        const int64_t maxY = entry->GetAttribute(MString("MaxY"), int64_t(2147483647));
        if (screen.x > maxX || screen.y > maxY)
            continue;
        currentStyleName_ = entry->GetText();
        if (!LoadStyleFile(folder, currentStyleName_))
            throw MException(MStringFormatter(TranslateText("Cannot find requested resource ({0})."))
                                 .Arg(currentStyleName_)
                                 .ToString());
    }
}

void MTexturedStyle::LoadFirstStyleFile(const MString& folder)
{
    MStringList files;
    for (const char* extension : {"mstyle", "mrf"}) {
        MFileFilter filter;
        filter.Add(MString("Style"), MString(extension));
        MFile::GetFileList(false, true, folder, folder, false, files, &filter);
        if (files.GetCount() > 0)
            break;
    }
    if (files.GetCount() == 0)
        throw MException(TranslateText("No styles are available. Please reinstall the software."), 0);
    const MString first = files.GetItem(0);
    currentStyleName_ = MFile::GetFileNameWithoutExtension(first);
    MStdFileStream file(MFile::JoinPath(folder, first), MStdFileStream::ModeRead);
    LoadResources(file);
}

void MTexturedStyle::LoadSettings(MXMLItem& settings)
{
    const MString folder = GetStylesDirectory();
    currentStyleName_ = settings.GetAttribute(MString("Style"), MString());
    if (currentStyleName_.IsEmpty())
        currentStyleName_ = defaultStyleName_;
    bool loaded = false;
    try {
        loaded = LoadStyleFile(folder, currentStyleName_);
    } catch (const MException&) {
        // An unreadable or corrupt file counts as missing.
    }
    if (!loaded) {
        try {
            LoadFromSettingsFile(folder);
        } catch (const MException&) {
            LoadFirstStyleFile(folder);
        }
    }
    MBaseStyle::LoadSettings(settings);
}

void MTexturedStyle::SaveSettings(MXMLItem& settings)
{
    MBaseStyle::SaveSettings(settings);
    settings.SetAttribute(MString("Style"), currentStyleName_);
}

// --- Parsing -------------------------------------------------------------------

void MTexturedStyle::RaiseSizes(int32_t type, MPoint size)
{
    for (MPoint* table : {defaultSizes_, minimalSizes_}) {
        table[type].x = std::max(table[type].x, size.x);
        table[type].y = std::max(table[type].y, size.y);
    }
}

void MTexturedStyle::ParseStyle(MWindows* owner)
{
    MBaseStyle::ParseStyle(owner);
    MXMLItem& root = GetResources();

    window_.Read(Child(root, "window"), *this);
    panel_.Read(Child(root, "panel"), *this);
    RaiseSizes(Of(Type::Panel), panel_.image.GetSize());
    control_.Read(Child(root, "control"), *this);
    RaiseSizes(Of(Type::Control), control_.image.GetSize());
    edit_.Read(Child(root, "edit"), *this);
    RaiseSizes(Of(Type::Edit), edit_.image.GetSize());
    menu_.Read(Child(root, "menu"), *this);
    RaiseSizes(Of(Type::Menu), menu_.image.GetSize());
    button_.Read(Child(root, "button"), *this);
    RaiseSizes(Of(Type::Button), button_.image.GetSize());
    captionButton_.Read(Child(root, "captionbutton"), *this);
    RaiseSizes(Of(Type::CaptionButton), captionButton_.image.GetSize());
    radioButton_.Read(Child(root, "radiobutton"), *this);
    RaiseSizes(Of(Type::CheckBox), radioButton_.image.GetSize());
    checkBox_.Read(Child(root, "checkbox"), *this);
    RaiseSizes(Of(Type::CheckBox), checkBox_.image.GetSize());
    tracker_.Read(Child(root, "tracker"), *this);
    RaiseSizes(Of(Type::Tracker), tracker_.GetSize());
    progressBar_.Read(Child(root, "progressbar"), *this);
    RaiseSizes(Of(Type::ProgressBar), progressBar_.GetSize());
    for (auto [element, name, type] : {std::tuple(&rotator_, "rotator", Type::Rotator),
                                       std::tuple(&knob_, "knob", Type::Knob)}) {
        element->Read(Child(root, name), *this);
        const MPoint texture = element->valueButton.GetTextureSize();
        const auto t = Of(type);
        minimalSizes_[t] = texture;
        defaultSizes_[t].x = std::max(defaultSizes_[t].x, texture.x);
        defaultSizes_[t].y = std::max(defaultSizes_[t].y, ScaleY(texture.y));
    }
    hScrollBar_.Read(Child(root, "hscrollbar"), *this);
    RaiseSizes(Of(Type::HScrollBar), hScrollBar_.image.GetSize());
    vScrollBar_.Read(Child(root, "vscrollbar"), *this);
    RaiseSizes(Of(Type::VScrollBar), vScrollBar_.image.GetSize());
    tabSet_.Read(Child(root, "tabset"), *this);
    RaiseSizes(Of(Type::TabSet), tabSet_.image.GetSize());
    RaiseSizes(Of(Type::TabSet), tabSet_.item.GetSize());
    menuBar_.Read(Child(root, "menubar"), *this);
    RaiseSizes(Of(Type::MenuBar), menuBar_.image.GetSize());
    RaiseSizes(Of(Type::MenuBar), menuBar_.item.GetSize());

    MXMLItem& masks = Child(root, "controlcheckbox");
    const char* const maskIds[] = {"iconoff", "iconon", "icongrayed"};
    for (int32_t i = 0; i < 3; ++i) {
        const MString id = masks.GetAttribute(MString(maskIds[i]));
        checkMasks_[i].Load(*GetResources().Find(id)->GetStream());
    }
    checkAlpha_ = uint8_t(masks.GetAttribute(MString("alpha"), 255));

    for (auto [pair, name] : {std::pair(&list_, "listcontrol"), std::pair(&menuSelection_, "menu")}) {
        MXMLItem& element = Child(root, name);
        pair->selector.Read(Child(element, "selector"), *this);
        pair->selectedItem.Read(Child(element, "selecteditem"), *this);
    }
    MXMLItem& tree = Child(root, "treecontrol");
    treeLineInversion_ = uint8_t(tree.GetAttribute(MString("invertlinecolor"), 0));
    treeCrossOffset_ = tree.GetAttribute(MString("parentcrossoffset"), 3);
    MXMLItem& splitter = Child(root, "splitter");
    vSplitter_.Read(Child(splitter, "vimage"), *this);
    hSplitter_.Read(Child(splitter, "himage"), *this);

    BuildLooks();
}

void MTexturedStyle::BuildLooks()
{
    for (MControlLook& look : looks_)
        look = MControlLook();
    const auto set = [this](Type type, const MImageSet& images, bool layoutBorder) {
        MControlLook& look = looks_[Of(type)];
        look.border = images.border;
        look.contentOffset = images.contentOffset;
        look.invertOnClick = images.invertClicked;
        look.imageSet = &images;
        if (layoutBorder)
            defaultLayoutBorders_[Of(type)] = images.defaultLayoutBorder;
    };
    const auto slider = [](const auto& e) -> const MImageSet& {
        return e.enableValueButton ? e.valueButton : e.image;
    };
    set(Type::Window, window_.image, false);
    set(Type::Panel, panel_.image, true);
    for (Type t : {Type::Control, Type::ListBox, Type::TreeControl})
        set(t, control_.image, true);
    set(Type::Edit, edit_.image, true);
    set(Type::Switcher, edit_.image, true);
    set(Type::Menu, menu_.image, false);
    set(Type::Button, button_.image, true);
    set(Type::CaptionButton, captionButton_.image, true);
    set(Type::CheckBox, checkBox_.image, true);
    set(Type::Tracker, slider(tracker_), true);
    set(Type::ProgressBar, slider(progressBar_), true);
    set(Type::Rotator, slider(rotator_), true);
    set(Type::Knob, slider(knob_), true);
    set(Type::HScrollBar, hScrollBar_.image, true);
    set(Type::VScrollBar, vScrollBar_.image, true);
    set(Type::TabSet, tabSet_.selectedItem, true);
    set(Type::MenuBar, menuBar_.selectedItem, true);

    // Check box content starts right of the mark.
    MControlLook& check = looks_[Of(Type::CheckBox)];
    const int32_t shift = (checkBox_.on.GetSize().x + 1 + checkBox_.contentSpace) / 2;
    check.border.x += shift;
    check.contentOffset.x += shift;
}

// --- Elements by type ----------------------------------------------------------

const MCaptionedElement* MTexturedStyle::GetCaptionedElement(int32_t type) const
{
    switch (Type(type)) {
    case Type::Window: return &window_;
    case Type::Panel: return &panel_;
    case Type::Control:
    case Type::ListBox:
    case Type::TreeControl: return &control_;
    case Type::Edit:
    case Type::Switcher: return &edit_;
    case Type::Menu: return &menu_;
    default: return nullptr;
    }
}

const MCaptionElement* MTexturedStyle::GetCaptionElement(int32_t type, int32_t captionType) const
{
    const MCaptionedElement* element = GetCaptionedElement(type);
    return element ? element->GetCaption(captionType) : nullptr;
}

const MSliderElement& MTexturedStyle::GetSlider(int32_t type) const
{
    return type == Of(Type::ProgressBar) ? progressBar_ : tracker_;
}

const MRotaryElement& MTexturedStyle::GetRotary(int32_t type) const
{
    return type == Of(Type::Knob) ? knob_ : rotator_;
}

int32_t MTexturedStyle::GetCaptionHeight(int32_t type, int32_t captionType, bool useWindowBorders)
{
    if (type == Of(Type::Switcher))
        return 0;
    const MCaptionElement* caption = GetCaptionElement(type, captionType);
    if (!caption)
        return 0;
    return caption->captionHeight + (useWindowBorders ? 0 : caption->topBorder);
}

MPoint MTexturedStyle::GetControlBorders(int32_t type, int32_t)
{
    return type >= 0 && type < TypeCount ? looks_[type].border : MPoint();
}

MPoint MTexturedStyle::GetCollapsedSize(MControl* control)
{
    const int32_t borderY = GetControlBorders(control->GetControlType(), 1).y;
    if (const MCaptionElement* caption = GetCaptionElement(control->GetControlType(), control->GetCaptionType()))
        return MPoint(0, caption->captionHeight + borderY);
    return MPoint(0, 2 * borderY);
}

// --- Captions --------------------------------------------------------------------

void MTexturedStyle::AttachControl(MControl* control)
{
    using Instance = ControlCaptionInstance;
    Instance* instance = Instance::Find(control);
    if (const MCaptionElement* element = GetCaptionElement(control->GetControlType(), control->GetCaptionType())) {
        if (!instance) {
            instance = new Instance(control, this, element);
            control->GetSlots().SetOrReplace(Instance::Tag, MTaggedHolder::Owned(instance));
        }
    }
    if (instance)
        instance->Refresh(this, control);
}

void MTexturedStyle::DetachControl(MControl* control)
{
    using Instance = ControlCaptionInstance;
    if (!Instance::Find(control))
        return;
    const auto& own = control->GetOwnCaptionButtons();
    for (auto it = own.rbegin(); it != own.rend(); ++it) {
        (*it)->GetSlots().Remove(Instance::ButtonTag);
        (*it)->SetButtonControl(nullptr);
    }
    control->GetSlots().Remove(Instance::Tag);
}

MControl* MTexturedStyle::GetCaptionButtonControl(MControl*, MCaptionButton* button)
{
    const MTaggedHolder& holder = button->GetSlots().Get(ControlCaptionInstance::ButtonTag);
    auto* tag = static_cast<ControlCaptionInstance::SpecialCaptionButtonTag*>(holder.GetObject());
    return tag ? tag->GetButton() : nullptr;
}

void MTexturedStyle::PaintCaption(MControl* control, MDrawer& drawer)
{
    ControlCaptionInstance* instance = ControlCaptionInstance::Find(control);
    const MCaptionElement* c = GetCaptionElement(control->GetControlType(), control->GetCaptionType());
    if (!instance || !c)
        return;
    MControl* panel = instance->GetPanel();
    MRect t = panel->GetClientRect();
    t.Offset(panel->GetPosition().x, panel->GetPosition().y + c->captionTextOffset);
    if (IsEmptyRect(t))
        return;
    MDrawerClipScope clip(&drawer, t, true);
    if (clip.IsEmpty())
        return;
    const MDrawState state = control->GetDrawState();
    ApplyInversion(c->ChooseState(state), panel);
    MColor color = GetColor(MStdColor::Text, panel, panel->GetDrawState());
    if (c->captionTextColorBW)
        color = color.GetLuma() < 128 ? MColor(0, 0, 0, 255) : MColor(255, 255, 255, 255);
    color.a = uint8_t(std::clamp(int32_t(color.a * GetDrawStateAlpha(state)), 0, 255));

    const auto narrow = [&](int32_t width) {
        if (c->centerText && width < t.GetWidth()) {
            const int32_t spare = (t.GetWidth() - width) / 2;
            t.x1 += spare;
            t.x2 -= spare;
        }
    };
    MContent caption = control->GetCaptionContent();
    if (caption.GetData().stml) {
        caption.SetFont(int32_t(c->captionFont));
        caption.SetTextColor(color);
        caption.SetAlignment(1);
        narrow(caption.GetSize(drawer).x);
        caption.Paint(drawer, t);
        return;
    }
    MFont* font = GetFont(c->captionFont, nullptr, state);
    const MString text = control->GetCaption();
    if (font)
        narrow(font->GetTextWidth(text));
    drawer.AlignedTextOut(font, text, MTextLayoutSingleLine | MTextLayoutVCenter, color, t);
}

// --- Inversion -------------------------------------------------------------------

bool MTexturedStyle::ApplyInversion(const MStyleState& state, MControl* control)
{
    switch (state.shape.inversion) {
    case MStyleInversion::NotInverted:
        control->SetFlag(MControl::FlagPaintInverted, false);
        return false;
    case MStyleInversion::Inverted:
        control->SetFlag(MControl::FlagPaintInverted, true);
        return false;
    case MStyleInversion::ByParent:
        control->SetFlag(MControl::FlagPaintInverted,
                         control->GetParent() && control->GetParent()->GetFlag(MControl::FlagPaintInverted));
        return true;
    case MStyleInversion::Automatic:
    default:
        control->SetFlag(MControl::FlagPaintInverted, state.shape.color.GetMaxComponent() >= 128);
        return false;
    }
}

void MTexturedStyle::PrepareControlColors(MControl* control)
{
    if (control->GetFlag(MControl::FlagCaptionControl))
        return;
    const int32_t type = control->GetControlType();
    const MImageSet* set = type >= 0 && type < TypeCount ? looks_[type].imageSet : nullptr;
    if (set)
        ApplyInversion(set->ChooseState(control->GetDrawState()), control);
    else
        control->SetFlag(MControl::FlagPaintInverted,
                         control->GetParent() && control->GetParent()->GetFlag(MControl::FlagPaintInverted));
}

bool MTexturedStyle::UseInvertedColors(MControl* control, MDrawState state)
{
    bool inverted = MBaseStyle::UseInvertedColors(control, state);
    const int32_t type = control->GetControlType();
    if (state.IsClicked() && type >= 0 && type < TypeCount && looks_[type].invertOnClick)
        inverted = !inverted;
    return inverted;
}

// --- Painting controls -----------------------------------------------------------

bool MTexturedStyle::PaintControl(MControl* control, MDrawer& drawer)
{
    const MRect r = control->GetBounds();
    const MDrawState state = control->GetDrawState();
    const int32_t type = control->GetControlType();
    switch (Type(type)) {
    case Type::Window:
        PaintCaptioned(control, drawer, window_, r, state);
        if (control->GetFlag(MControl::FlagResizableX) || control->GetFlag(MControl::FlagResizableY))
            PaintWindowGrip(control, drawer, r);
        return true;
    case Type::Panel:
    case Type::Control:
    case Type::ListBox:
    case Type::TreeControl:
    case Type::Edit:
    case Type::Switcher:
    case Type::Menu:
        PaintCaptioned(control, drawer, *GetCaptionedElement(type), r, state);
        return true;
    case Type::Button:
    case Type::CaptionButton:
        GetButton(type == Of(Type::CaptionButton)).image.Paint(drawer, r, state);
        return true;
    case Type::CheckBox:
        PaintCheckBox(control, drawer, r, state);
        return true;
    case Type::Tracker: {
        // A range from the value to the maximum, else up to the value.
        auto* valued = dynamic_cast<MControlValue*>(control);
        MValue* value = valued ? valued->GetValue() : nullptr;
        MValue* maximum = value ? valued->GetMaxValue() : nullptr;
        const double a = maximum ? value->GetPosition() : NoPosition;
        const double b = maximum ? maximum->GetPosition() : value ? value->GetPosition() : NoPosition;
        return PaintSlider(control, drawer, a, b, value != nullptr, maximum != nullptr);
    }
    case Type::ProgressBar: {
        auto* bar = dynamic_cast<MProgressBar*>(control);
        return PaintSlider(control, drawer, 0.0, bar ? bar->GetPosition() : NoPosition, false, false);
    }
    case Type::Rotator:
    case Type::Knob: {
        auto* valued = dynamic_cast<MControlValue*>(control);
        PaintRotary(control, drawer, valued && valued->GetValue() ? valued->GetValue()->GetPosition() : 0.0);
        return true;
    }
    case Type::HScrollBar:
    case Type::VScrollBar:
        PaintScrollBar(control, drawer, r, state);
        return true;
    case Type::TabSet:
    case Type::MenuBar:
        GetItemBar(type == Of(Type::MenuBar)).image.Paint(drawer, r, state);
        return true;
    default:
        return true;
    }
}

void MTexturedStyle::PaintCaptioned(MControl* control, MDrawer& drawer, const MCaptionedElement& element, MRect r,
                                    MDrawState state)
{
    const MCaptionElement* caption = element.GetCaption(control->GetCaptionType());
    if (!caption) {
        element.image.Paint(drawer, r, state);
        return;
    }
    const MRect strip(r.x1, r.y1, r.x2, caption->captionImageHeight - 1);
    if (caption->backgroundUnderCaption) {
        caption->Paint(drawer, strip, state);
        element.image.Paint(drawer, MRect(r.x1, caption->captionImageHeight, r.x2, r.y2), state);
        PaintCaption(control, drawer);
        return;
    }
    element.image.Paint(drawer, r, state);
    {
        MDrawerClipScope clip(&drawer, strip, true);
        if (!clip.IsEmpty())
            caption->Paint(drawer, caption->paintHighCaption ? MRect(r.x1, r.y1, r.x2, r.y1 + 256) : strip,
                           state);
    }
    PaintCaption(control, drawer);
}

void MTexturedStyle::PaintWindowGrip(MControl*, MDrawer& drawer, MRect r)
{
    const int32_t a = std::max(window_.image.states[MImageSet::Normal].shape.lineWidth + 1, 2);
    const MPoint border = looks_[Of(Type::Window)].border;
    const int32_t b = std::max(a + 4, std::min(border.x, border.y));
    drawer.FillTriangle(MPoint(r.x2 - b, r.y2 - a), MPoint(r.x2 - a, r.y2 - a), MPoint(r.x2 - a, r.y2 - b),
                        drawer.GetShapeColor().WithScaledAlpha(180), MColorOp::Alphablend);
}

void MTexturedStyle::PaintCheckBox(MControl* control, MDrawer& drawer, MRect r, MDrawState state)
{
    auto* box = dynamic_cast<MCheckBox*>(control);
    const MCheckElement& e = GetCheck(control->GetFlag88() || (box && box->IsRadioButton()));
    e.image.Paint(drawer, r, state);
    const int32_t x = r.x1 + e.image.border.x;
    int32_t w = checkBox_.on.GetSize().x;
    const int32_t checkState = box ? box->GetCheckState() : 0;
    if (box && checkState >= 0 && checkState <= 2) {
        if (const MContent* own = box->GetStateImage(checkState); own && !own->IsEmpty()) {
            w = std::max(w, own->GetSize(drawer).x);
            own->Paint(drawer, MRect(x, r.y1, x + w, r.y2), state);
            return;
        }
    }
    const MImageSet& mark = checkState == 0 ? e.off : checkState == 2 ? e.grayed : e.on;
    const MPoint m = mark.GetSize();
    const int32_t x1 = (2 * x + w + 1 - m.x) / 2;
    const int32_t y1 = (r.y1 + r.y2 + 1 - m.y) / 2;
    mark.Paint(drawer, MRect(x1, y1, x1 + m.x - 1, y1 + m.y - 1), state, false);
}

void MTexturedStyle::PaintScrollBar(MControl* control, MDrawer& drawer, MRect r, MDrawState state)
{
    const bool vertical = control->GetControlType() == Of(Type::VScrollBar);
    const MScrollBarElement& e = GetScrollBar(vertical);
    const bool dark = control->GetParent() && control->GetParent()->GetShapeColor().GetMaxComponent() < 128;
    (dark ? e.imageDark : e.image).Paint(drawer, r, state);
    auto* bar = dynamic_cast<MScrollBar*>(control);
    if (!bar)
        return;
    bar->ComputeThumb(e.arrowSize, e.GetMinimalLocatorLength());
    const int32_t p1 = bar->GetThumbStart(), p2 = bar->GetThumbEnd();
    const MRect locator = vertical ? MRect(0, p1, r.x2, p2) : MRect(p1, 0, p2, r.y2);
    (dark ? e.locatorDark : e.locator).Paint(drawer, locator, state);
}

void MTexturedStyle::OffsetPressedContent(MControl* control, MRect& rect)
{
    const int32_t type = control->GetControlType();
    if ((type != Of(Type::Button) && type != Of(Type::CaptionButton)) || !control->GetDrawState().IsClicked())
        return;
    const MPoint move = GetButton(type == Of(Type::CaptionButton)).contentMove;
    rect = MRect(rect.x1 + move.x, rect.y1 + move.y, rect.x2 + move.x, rect.y2 + move.y);
}

void MTexturedStyle::HandleScrollBarEvent(MControl* control, const MSystemEvent& event)
{
    if (auto* bar = dynamic_cast<MScrollBar*>(control))
        bar->HandleStyleMouse(GetScrollBar(control->GetControlType() == Of(Type::VScrollBar)).arrowSize, event);
}

MStdCursor MTexturedStyle::GetScrollBarCursor(MControl* control, MPoint point, MCursor*&)
{
    auto* bar = dynamic_cast<MScrollBar*>(control);
    if (!bar)
        return MStdCursor::Arrow;
    return bar->GetStyleCursor(GetScrollBar(control->GetControlType() == Of(Type::VScrollBar)).arrowSize, point);
}

// --- Item hooks ------------------------------------------------------------------

void MTexturedStyle::PaintItemCheckBox(MControl*, MDrawer& drawer, int32_t features, MRect rect)
{
    const int32_t check = features & 3;
    MAlphaMask* mask = &checkMasks_[check == 0 ? 0 : check == 2 ? 2 : 1];
    const float product = checkAlpha_ * GetDrawStateAlpha(drawer.GetDrawState());
    const auto alpha = product >= 255.0f ? uint8_t(255) : uint8_t(std::max(product, 0.0f));
    drawer.PaintAlphaMaskInRect(rect, mask, 0, drawer.GetShapeColor().WithScaledAlpha(alpha));
}

void MTexturedStyle::PaintItemSelection(MControl* control, MDrawer& drawer, MRect rect, int32_t features,
                                        bool current)
{
    MDrawState d = drawer.GetDrawState();
    if (!(features & 4))
        d.Set(MDrawState::Enabled, false);
    const SelectorPair& pair = control->GetControlType() == Of(Type::Menu) ? menuSelection_ : list_;
    bool painted = false;
    if (features & 8) {
        pair.selectedItem.Paint(drawer, rect, d);
        painted = true;
    }
    if (current) {
        pair.selector.Paint(drawer, rect, d);
        painted = true;
    }
    if (!painted || ApplyInversion(pair.selectedItem.ChooseState(control->GetDrawState()), control))
        control->SetFlag(MControl::FlagPaintInverted, control->GetFlag(MControl::FlagSavedPaintInverted));
}

MColor MTexturedStyle::GetTreeLineColor(MControl* control)
{
    const MColor shape = control->GetShapeColor();
    return treeLineInversion_ ? shape.GetContrastBlackOrWhite() : shape;
}

void MTexturedStyle::PaintTreeExpander(MControl* control, MDrawer& drawer, MRect rect, int32_t x, int32_t y,
                                       bool open)
{
    const MColor line = GetTreeLineColor(control);
    const MColor mark = line.GetContrastBlackOrWhite();
    const MPoint centre((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
    const int32_t radius = (rect.x2 - rect.x1 + 1) / 2 - 2;
    drawer.FillCircle(centre, radius, open ? mark : line, MColorOp::Alphablend);
    drawer.Circle(centre, radius, line, MColorOp::Alphablend);
    if (open)
        return;
    MLineStyle style;
    style.color = mark;
    const int32_t o = treeCrossOffset_;
    drawer.Line(rect.x1 + o, y, rect.x2 - o, y, style);
    drawer.Line(x, rect.y1 + o, x, rect.y2 - o, style);
}

void MTexturedStyle::PaintTreeLine(MControl* control, MDrawer& drawer, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2)
{
    MLineStyle style;
    style.color = GetTreeLineColor(control);
    drawer.Line(x1, y1, x2, y2, style);
}

void MTexturedStyle::PaintBarItem(MControl* control, MDrawer& drawer, const MImageSet& set, MRect rect,
                                  MDrawState state)
{
    const MStyleState& chosen = set.ChooseState(state);
    chosen.Paint(drawer, rect, set.ChooseAlpha(state), true);
    if (ApplyInversion(chosen, control))
        control->SetFlag(MControl::FlagPaintInverted, control->GetFlag(MControl::FlagSavedPaintInverted));
}

void MTexturedStyle::PaintTabItem(MControl* control, MDrawer& drawer, MRect rect, bool selected)
{
    PaintBarItem(control, drawer, selected ? tabSet_.selectedItem : tabSet_.item, rect, drawer.GetDrawState());
}

void MTexturedStyle::PaintMenuBarItem(MControl* control, MDrawer& drawer, MRect rect, bool selected, bool enabled)
{
    MDrawState state = drawer.GetDrawState();
    if (!enabled)
        state.Set(MDrawState::Enabled, false);
    PaintBarItem(control, drawer, selected ? menuBar_.selectedItem : menuBar_.item, rect, state);
}

void MTexturedStyle::PaintSplitterBar(MControl*, MDrawer& drawer, MRect rect, int32_t orientation, bool pressed)
{
    const MDrawState state = WithBit(drawer.GetDrawState(), MDrawState::Clicked, pressed);
    (orientation == 2 ? vSplitter_ : hSplitter_).Paint(drawer, rect, state);
}

// --- Sliders and rotaries ----------------------------------------------------------

MSliderGeometry MTexturedStyle::GetSliderGeometry(MControl* control, int32_t type, MRect track)
{
    const MSliderElement& e = GetSlider(type);
    MSliderGeometry g;
    g.valueButton = MRect(0, 0, -1, -1);
    if (e.enableValueButton && control->GetFlag(89)) {
        const int32_t w = e.valueButton.GetSize().x;
        if (track.x2 - track.x1 + 1 >= 1.3 * w) {
            g.valueButton = track;
            g.valueButton.x1 = track.x2 - w;
            track.x2 = g.valueButton.x1 - 1;
        }
    }
    track.x1 += e.borderSize;
    track.x2 -= e.borderSize;
    g.start = track.x1;
    g.end = track.x2;
    if (e.enablePointer) {
        MPoint p = e.pointer.GetSize();
        const int32_t h = track.y2 - track.y1 + 1;
        if (e.resizePointer.y != 0 && p.y < h) {
            if (e.resizePointer.x != 0)
                p.x = ((p.x + 1) * h - 1) / p.y;
            p.y = h;
        }
        g.pointerSize = p;
        g.start += p.x / 2;
        g.end -= p.x / 2;
    }
    g.start += e.valueBorderSize;
    g.end -= e.valueBorderSize;
    g.track = track;
    return g;
}

double MTexturedStyle::GetTrackerPosition(MControl* control, int32_t position)
{
    const MSliderGeometry g = GetSliderGeometry(control, Of(Type::Tracker), control->GetBounds());
    // A track without length has every point at its start.
    if (g.end == g.start)
        return 0.0;
    return double(position - g.start) / double(g.end - g.start);
}

MRect MTexturedStyle::GetTrackerValueButtonRect(MControl* control)
{
    return GetSliderGeometry(control, Of(Type::Tracker), control->GetBounds()).valueButton;
}

bool MTexturedStyle::PaintSlider(MControl* control, MDrawer& drawer, double a, double b, bool hasValue,
                                 bool hasMaximum)
{
    const int32_t type = control->GetControlType();
    const MSliderElement& e = GetSlider(type);
    const MDrawState state = control->GetDrawState();
    MSliderGeometry g;
    MRect r;
    int32_t xa = 0, xb = 0;
    {
        MDrawerClipScope clip(&drawer);
        const MRect saved = drawer.GetClipRect();
        g = GetSliderGeometry(control, type, control->GetBounds());
        r = g.track;
        xa = r.x1;
        xb = r.x2;
        if (!IsEmptyRect(g.valueButton))
            e.valueButton.Paint(drawer, g.valueButton, state);
        const int32_t n = g.end - g.start - 1;
        if (a != NoPosition)
            xa = g.start + int32_t(std::trunc(n * a));
        if (b != NoPosition)
            xb = g.start + int32_t(std::trunc(n * b));
        if (e.enablePointer && e.resizePointer.y == 0) {
            const int32_t h = e.image.GetSize().y;
            r.y1 = (r.y1 + 1 + r.y2 - h) / 2;
            r.y2 = r.y1 + h - 1;
        }
        if (e.selectorOverlay != 0) {
            e.image.Paint(drawer, r, state);
        } else {
            if (xa > saved.x1) {
                clip.SetClip(Intersect(MRect(r.x1, r.y1, xa - 1, r.y2), saved), false);
                if (!clip.IsEmpty())
                    e.image.Paint(drawer, r, state);
            }
            if (xb < saved.x2) {
                clip.SetClip(Intersect(MRect(xb + 1, r.y1, r.x2, r.y2), saved), false);
                if (!clip.IsEmpty())
                    e.image.Paint(drawer, r, state);
            }
        }
        clip.SetClip(Intersect(MRect(xa, r.y1, xb, r.y2), saved), false);
        if (!clip.IsEmpty())
            e.selector.Paint(drawer, r, state);
    }
    if (!e.enablePointer)
        return true;
    control->Paint(drawer);
    const MPoint p = g.pointerSize;
    const int32_t y1 = (r.y1 + 1 + r.y2 - p.y) / 2;
    const auto pointerAt = [&](int32_t x) {
        e.pointer.Paint(drawer, MRect(x - p.x / 2, y1, x - p.x / 2 + p.x - 1, y1 + p.y - 1), state);
    };
    if (hasValue)
        pointerAt(xb);
    if (hasMaximum)
        pointerAt(xa);
    return false;
}

MRect MTexturedStyle::GetRotaryContentRect(MControl* control)
{
    const int32_t type = control->GetControlType();
    const MRotaryElement& e = GetRotary(type);
    const int32_t s = ScaleY(e.image.GetTextureSize().y);
    MRect q = control->GetBounds();
    q.y1 = (q.y1 + 1 + q.y2 - s) / 2;
    q.y2 = q.y1 + s - 1;
    if (e.enableValueButton)
        q.x1 += s - 1;
    const MPoint border = GetControlBorders(type, 0);
    const int32_t bx = ScaleX(border.x), by = ScaleY(border.y);
    return MRect(q.x1 + bx, q.y1 + by, q.x2 - bx, q.y2 - by);
}

void MTexturedStyle::PaintRotary(MControl* control, MDrawer& drawer, double v)
{
    const int32_t type = control->GetControlType();
    MRotaryElement& e = type == Of(Type::Knob) ? knob_ : rotator_;
    const MDrawState state = control->GetDrawState();
    const MPoint f = e.image.GetTextureSize();
    const int32_t s = ScaleY(f.y);
    MRect r = control->GetBounds();
    r.y1 = (r.y1 + 1 + r.y2 - s) / 2;
    r.y2 = r.y1 + s - 1;
    MRect k = r;
    if (e.enableValueButton) {
        k.x2 = r.x1 + s - 1;
    } else {
        k.x1 = (r.x1 + 1 + r.x2 - s) / 2;
        k.x2 = k.x1 + s - 1;
    }
    const MPoint m((k.x1 + k.x2) / 2, (k.y1 + k.y2) / 2);
    const double angle = (2 * std::numbers::pi - 2 * e.baseAngle) * v + e.baseAngle - std::numbers::pi / 2;
    const double dx = -std::cos(angle), dy = -std::sin(angle);
    if (e.enableValueButton) {
        const int32_t vh = ScaleY(e.valueButton.GetTextureSize().y);
        const int32_t y = m.y + e.valueButtonOffset.y - vh / 2;
        e.valueButton.Paint(drawer, MRect(k.x2 + e.valueButtonOffset.x, y, r.x2, y + vh - 1), state);
    }
    MPoint fitted = f;
    const int32_t kw = k.x2 - k.x1 + 1, kh = k.y2 - k.y1 + 1;
    if (kw > 0 && kh > 0 && f.x != 0 && f.y != 0) {
        const double factor = 1.0 / std::max(double(f.x) / kw, double(f.y) / kh);
        fitted = MPoint(int32_t(f.x * factor), int32_t(f.y * factor));
    }
    e.frameValue = v;
    e.image.Paint(drawer, MRect(k.x1, m.y - fitted.y / 2, k.x2, m.y - fitted.y / 2 + fitted.y - 1), state);
    if (e.enablePointer) {
        const MPoint sel = e.selector.GetTextureSize();
        auto ox = int32_t(std::trunc((fitted.x / 2) * dx));
        auto oy = int32_t(std::trunc((fitted.y / 2) * dy));
        ox = int32_t(std::trunc(ox * e.selectorRatio));
        oy = int32_t(std::trunc(oy * e.selectorRatio));
        const MPoint t(m.x + ox - sel.x / 2, m.y + oy - sel.y / 2);
        e.selector.Paint(drawer, MRect(t.x, t.y, t.x + sel.x - 1, t.y + sel.y - 1), state);
    }
}

// --- Geometry ----------------------------------------------------------------------

void MTexturedStyle::ComputeControlRects(MControl* control, MRect& clientRect, MRect& layoutArea)
{
    const int32_t type = control->GetControlType();
    bool done = false;
    if (type == Of(Type::Tracker) && tracker_.enableValueButton && control->GetFlag(89)) {
        const MRect button = GetTrackerValueButtonRect(control);
        if (!IsEmptyRect(button)) {
            clientRect = layoutArea = button;
            done = true;
        }
    } else if (type == Of(Type::Rotator) || type == Of(Type::Knob)) {
        clientRect = layoutArea = GetRotaryContentRect(control);
        done = true;
    }
    if (!done)
        MBaseStyle::ComputeControlRects(control, clientRect, layoutArea);
    if (type < 0 || type >= TypeCount)
        return;
    const MPoint o = looks_[type].contentOffset;
    clientRect = MRect(clientRect.x1 + o.x, clientRect.y1 + o.y, clientRect.x2 + o.x, clientRect.y2 + o.y);
    layoutArea = MRect(layoutArea.x1 + o.x, layoutArea.y1 + o.y, layoutArea.x2 + o.x, layoutArea.y2 + o.y);
}

MPoint MTexturedStyle::ComputeOuterSize(MControl* control, int32_t clientX, int32_t clientY, int32_t borderKind)
{
    const int32_t type = control->GetControlType();
    if (type != Of(Type::Rotator) && type != Of(Type::Knob))
        return MBaseStyle::ComputeOuterSize(control, clientX, clientY, borderKind);
    const MRotaryElement& e = GetRotary(type);
    const MPoint border = GetControlBorders(type, 0);
    const int32_t bx = ScaleX(border.x), by = ScaleY(border.y);
    const int32_t s = ScaleY(e.image.GetTextureSize().y);
    if (e.enableValueButton)
        return MPoint(clientX + 2 * bx + s, std::max(s, clientY + 2 * by));
    return MPoint(std::max(s, clientX + 2 * bx), std::max(s, clientY + 2 * by));
}
