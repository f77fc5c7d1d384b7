/*
 * Implements a colour editor panel with alpha, and the HSV picking field it embeds. The field
 * keeps its own hue, saturation and value. It draws them as a 256 x 256 plane of two components
 * and a bar of the third, chosen by its mode. The editor keeps seven int channels (RGBA then HSV)
 * that its sliders write through value bindings. Swatches, sliders, the field, the hex edit, the
 * clipboard and presets all end in Update, which refreshes every part from one colour. User-driven
 * paths then call PostChange once, while SetColor and Update post nothing.
 */
#include "controls/editors/MColorEditor.h"

#include "controls/basic/MSpacer.h"
#include "controls/basic/MStatic.h"
#include "controls/basic/MTracker.h"
#include "controls/edit/MEdit.h"
#include "foundation/system/MClipboard.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "ui/control/MCaptionButton.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

#include <algorithm>
#include <new>

namespace {

// Text flags given to every slider caption's content.
constexpr int32_t LineTextFlags = 0x18;

// Clamps before narrowing, so -5 becomes 0 and 300 becomes 255 instead of wrapping to 44.
uint8_t ClampByte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// Builds a colour from the three components; the starting colour supplies alpha 255.
MColor FromHSV(uint8_t hue, uint8_t saturation, uint8_t value)
{
    MColor color(0, 0, 0, 255);
    color.SetHSV(hue, saturation, value);
    return color;
}

// The colour of an XML node's "value", empty when it is missing.
MColor PresetColor(MXMLItem* preset) { return MColor::FromString(preset->GetAttribute(MString("value"), "")); }

} // namespace

// ---- Field ----

MColorEditorField::MColorEditorField(MControl* parent, const MString& name)
    : MControl(parent, name),
      field_(256, 256),
      bar_(BarWidth, 256)
{
    // Both bitmaps are rendered here so the first Paint already has pixels to copy.
    SetControlType(int32_t(MControlType::NoBackground));
    SetTabStop(false);
    RenderField();
    RenderBar();
}

MColorEditorField::~MColorEditorField() = default;

// The width reaches past the bar at BarLeft to the end of its right tick at BarLeft + 32; the
// height is one row per component step.
MPoint MColorEditorField::GetContentSize() { return MPoint(BarLeft + 40, 256); }

// Value always comes from the colour. Saturation is kept for black, and hue for black and greys.
// Example: black gives value 0 and leaves hue and saturation as passed in, while a grey gives
// saturation 0 and leaves hue unchanged.
void MColorEditorField::KeepHSV(MColor color, uint8_t& hue, uint8_t& saturation, uint8_t& value)
{
    uint8_t h = 0;
    uint8_t s = 0;
    color.GetHSV(h, s, value);
    if (value == 0)
        return;
    saturation = s;
    if (s > 0)
        hue = h;
}

MColor MColorEditorField::GetColor() const
{
    MSynchronizationLocker locker = ReadLock();
    return FromHSV(hue_, saturation_, value_);
}

void MColorEditorField::SetColor(MColor color)
{
    MSynchronizationLocker locker = WriteLock();
    // The fallbacks KeepHSV keeps are the field's current components. Both bitmaps are redrawn
    // because each shows components that lie outside its own axes.
    KeepHSV(color, hue_, saturation_, value_);
    RenderField();
    RenderBar();
    Invalidate();
}

void MColorEditorField::SetHSV(uint8_t hue, uint8_t saturation, uint8_t value)
{
    // Neither locks nor renders. Update calls this just before SetColor, so the editor's hue and
    // saturation become the values a grey or black colour leaves untouched.
    hue_ = hue;
    saturation_ = saturation;
    value_ = value;
}

void MColorEditorField::SetMode(int32_t mode)
{
    MSynchronizationLocker locker = WriteLock();
    // An out-of-range mode snaps to the nearest one: -1 gives ModeHue and 5 gives ModeValue.
    mode_ = std::clamp(mode, int32_t(ModeHue), int32_t(ModeValue));
    RenderField();
    RenderBar();
    Invalidate();
}

void MColorEditorField::RenderField()
{
    // Row 0 is the top and carries component 255, so the vertical component rises upward while x
    // gives the other one directly. Example: in ModeHue, pixel (64, 0) has saturation 64 and value
    // 255.
    for (int32_t y = 0; y < 256; ++y) {
        const uint8_t down = uint8_t(255 - y);
        for (int32_t x = 0; x < 256; ++x) {
            const uint8_t across = uint8_t(x);
            MColor pixel;
            if (mode_ == ModeHue)
                pixel = FromHSV(hue_, across, down);
            else if (mode_ == ModeSaturation)
                pixel = FromHSV(across, saturation_, down);
            else
                pixel = FromHSV(across, down, value_);
            *field_.GetPixelAddress(x, y) = pixel;
        }
    }
}

void MColorEditorField::RenderBar()
{
    // In ModeHue the bar is the pure hue range at full saturation and value; in the other modes it
    // sweeps the mode's component with the field's other two held.
    for (int32_t y = 0; y < 256; ++y) {
        const uint8_t down = uint8_t(255 - y);
        MColor row;
        if (mode_ == ModeHue)
            row = FromHSV(down, 255, 255);
        else if (mode_ == ModeSaturation)
            row = FromHSV(hue_, down, value_);
        else
            row = FromHSV(hue_, saturation_, down);
        std::fill_n(bar_.GetPixelAddress(0, y), BarWidth, row);
    }
}

MPoint MColorEditorField::GetMarker() const
{
    // Inverts RenderField's mapping, so the marker sits on the pixel of the current components.
    if (mode_ == ModeHue)
        return MPoint(saturation_, 255 - value_);
    if (mode_ == ModeSaturation)
        return MPoint(hue_, 255 - value_);
    return MPoint(hue_, 255 - saturation_);
}

uint8_t MColorEditorField::GetBarValue() const
{
    return mode_ == ModeHue ? hue_ : mode_ == ModeSaturation ? saturation_ : value_;
}

void MColorEditorField::Paint(MDrawer& drawer)
{
    const MRect client = GetClientRect();
    drawer.BitBlt(MRect(client.x1, client.y1, client.x1 + 255, client.y1 + 255), &field_, MPoint(0, 0), 255,
                  MColorOp::Copy);
    const MPoint marker = GetMarker();
    // The marker colour is picked against the pixel under it so it stays visible on both light and
    // dark areas.
    const MColor under = field_.GetPixelDirect(marker.x, marker.y);
    drawer.Circle(MPoint(client.x1 + marker.x, marker.y), 4, under.GetContrastBlackOrWhite(), MColorOp::Alphablend);
    const int32_t barX = client.x1 + BarLeft;
    drawer.BitBlt(MRect(barX, client.y1, barX + BarWidth - 1, client.y1 + 255), &bar_, MPoint(0, 0), 255,
                  MColorOp::Copy);
    // Same upward mapping as the bar's rows: bar value 255 puts the ticks on row 0.
    const int32_t y = 255 - GetBarValue();
    const MLineStyle tick(drawer.GetShapeColor());
    drawer.Line(barX - 8, y, barX - 1, y, tick);
    drawer.Line(barX + BarWidth, y, barX + 32, y, tick);
}

int32_t MColorEditorField::OnSystemEvent(const MSystemEvent& event)
{
    if (event.kind != MSystemEvent::LeftDown && event.kind != MSystemEvent::MouseMove)
        return MControl::OnSystemEvent(event);
    // A move without the left button is still consumed, so the base class never sees it.
    if (!IsLeftButtonDown())
        return 1;
    MSynchronizationLocker locker = WriteLock();
    const MPoint at = WindowToControl(event.position);
    const uint8_t a = ClampByte(at.x);
    // Flipped like the rendered rows: y = 0 gives 255 and y = 255 gives 0.
    const uint8_t b = uint8_t(255 - ClampByte(at.y));
    // Everything left of BarLeft - 8 (x < 264) counts as the field, and ClampByte folds x from 256
    // to 263 onto the last column. Any x from 264 on counts as the bar, whatever its distance.
    if (at.x < BarLeft - 8) {
        if (mode_ == ModeHue) {
            saturation_ = a;
            value_ = b;
        } else if (mode_ == ModeSaturation) {
            hue_ = a;
            value_ = b;
        } else {
            hue_ = a;
            saturation_ = b;
        }
        // A field drag changes the components the bar is drawn from, so only the bar needs
        // redrawing.
        RenderBar();
    } else {
        (mode_ == ModeHue ? hue_ : mode_ == ModeSaturation ? saturation_ : value_) = b;
        RenderField();
    }
    Invalidate();
    PostChange();
    return 1;
}

// ---- Editor ----

MColorEditor::MColorEditor(MControl* parent, const MString& name, const MColorLink& color)
    : MPanel(parent, name, true),
      color_(color)
{
    // Channels are bound in enum order, so values_[c] always drives channels_[c]; each accepts 0
    // to 255.
    for (int32_t& channel : channels_) {
        auto value = std::make_unique<MValueNumber<int, int, 1, 0>>(MValueBinding<int>(&channel), 0, 255);
        value->SetDefault(128);
        value->SetFormat(MString("{0}"));
        values_.push_back(std::move(value));
    }
    SetTabStop(false);
    SetSaveSubControlState(false);
    SetShowHelp(ButtonClose | ButtonMaximize | ButtonMinimize);

    // Each caption button calls its handler on click and is handed to the panel's caption bar.
    auto addCaptionButton = [this](const char* id, MStdIcon icon, void (MColorEditor::*handler)(MOnItemParams<MCaptionButton*>*)) {
        auto* button = new MCaptionButton(MString(id), MContent(icon, 0), false, MValueLink(uint8_t(0)));
        button->ClickEvent.AddHandler(this, handler);
        AddCaptionButton(button);
    };
    addCaptionButton("copy", MStdIcon::Clipboardcopy, &MColorEditor::OnCopyClick);
    addCaptionButton("paste", MStdIcon::Clipboardpaste, &MColorEditor::OnPasteClick);

    presets_.SetOwnerAndId(this, MString("mcolor"));
    presets_.AddCaptionButtons(this);
    // LoadPreset goes through SetColor, which posts nothing, so applying a preset reaches the
    // notify event only through this forwarding.
    NotifyEvents[NotifyChange].ForwardFrom(presets_.PresetAppliedEvent);

    // The field must exist before BuildSliders, which reads its mode to check the matching radio
    // button.
    BuildSwatches();
    new MLayoutOccupyBorder(this, 0, 10, 0, 0);
    field_ = new MColorEditorField(this, MString("field"));
    (new MLayoutLeft(this))->AddControl(field_);
    field_->NotifyEvents[NotifyChange].AddHandler(this, &MColorEditor::OnField);
    BuildSliders();
    hex_ = new MEdit(this, MString("hex"), MString(), true);
    AddLabel(TranslateText(MString("Hex")), hex_);
    // The hex text is applied only on Enter, not on every keystroke.
    hex_->EnterEvent.AddHandler(this, &MColorEditor::OnHex);
}

MColorEditor::~MColorEditor() = default;

MColorButton* MColorEditor::AddSwatch(MColor color)
{
    auto* swatch = new MColorButton(this, MString(), MColorLink(color));
    swatch->SetMinClientSizeY(32);
    swatch->SetNoBackground(true);
    swatch->ClickedEvent.AddHandler(this, &MColorEditor::OnSwatch);
    swatches_.push_back(swatch);
    return swatch;
}

void MColorEditor::BuildSwatches()
{
    auto* greys = new MLayoutTop(this);
    // Nine greys in eighths: k = 1 gives 31, k = 4 gives 127 and k = 8 gives 255.
    for (int32_t k = 0; k <= 8; ++k) {
        const uint8_t grey = uint8_t(k * 255 / 8);
        greys->AddControl(AddSwatch(MColor(grey, grey, grey, 255)));
    }
    // Each of the 21 columns holds a row of ten full-saturation hues, a spacer, then ten at
    // saturation 127. The four rows take value 255, 191, 127 and 63, and the hues step by j * 255
    // / 10 (0, 25, 51 … 229).
    auto* grid = new MLayoutGrid(this, 21);
    for (int32_t k = 4; k >= 1; --k) {
        const uint8_t value = uint8_t(k * 255 / 4);
        for (const uint8_t saturation : {uint8_t(255), uint8_t(127)}) {
            for (int32_t j = 0; j < 10; ++j)
                grid->AddControl(AddSwatch(FromHSV(uint8_t(j * 255 / 10), saturation, value)));
            if (saturation == 255)
                grid->AddControl(new MSpacer(this, MString("s"), MPoint(20, 1)));
        }
    }
}

MTracker* MColorEditor::AddSlider(Channel channel, const char* name)
{
    // The slider edits the channel's bound value, so dragging writes straight into channels_.
    auto* slider = new MTracker(this, MString(name), values_[channel].get(), false);
    slider->SetMinClientSizeX(64);
    slider->SetUseParentHelp(true);
    sliders_[channel] = slider;
    return slider;
}

void MColorEditor::BuildSliders()
{
    auto* grid = new MLayoutGrid(this, 2);
    // Ordered like Channel; entries from Hue on are also the field modes, offset by Hue.
    static constexpr const char* names[] = {"Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};
    for (int32_t i = 0; i < ChannelCount; ++i) {
        const MString name(names[i]);
        const MContent caption(TranslateText(name), LineTextFlags);
        if (i < Hue) {
            grid->AddControl(new MLabel(this, name + "label", caption));
        } else {
            // Hue, Saturation and Value become modes 0, 1 and 2, matching the field's Mode, so a
            // radio's index in models_ is its mode.
            const int32_t mode = i - Hue;
            auto* radio = new MCheckBox(this, name + "label", MValueLink(uint8_t(mode == field_->GetMode())), caption);
            radio->SetFlag(MCheckBox::FlagRadioButton, true);
            radio->SetLayoutRatioX(0);
            models_.Add(radio);
            radio->NotifyEvents[NotifyChange].AddHandler(this, &MColorEditor::OnModel);
            grid->AddControl(radio);
        }
        MTracker* slider = AddSlider(Channel(i), names[i]);
        slider->NotifyEvents[NotifyChange].AddHandler(
            this, i < Hue ? &MColorEditor::OnRgbaSlider : &MColorEditor::OnHsvSlider);
        grid->AddControl(slider);
    }
}

void MColorEditor::LoadXmlAttributes(MXMLItem& item)
{
    MPanel::LoadXmlAttributes(item);
    // Without the attribute the colour is left as it is.
    if (item.HasAttribute(MString("color")))
        SetColor(MColorLink(MColor::FromString(item.GetAttribute(MString("color")))));
}

MPoint MColorEditor::GetContentSize() { return MPoint(ScaleX(32), ScaleY(32)); }

void MColorEditor::Paint(MDrawer& drawer)
{
    // The colour is alpha-blended, so a translucent colour shows what lies beneath.
    drawer.FillRectangle(GetContentRect(), GetColor(), MColorOp::Alphablend);
}

bool MColorEditor::SaveState(MXMLItem& item)
{
    MPanel::SaveState(item);
    item.SetAttribute(MString("color"), GetColor().ToString());
    return true;
}

void MColorEditor::LoadState(MXMLItem& item)
{
    MPanel::LoadState(item);
    if (!GetFlag(FlagSaveSubControlState))
        return;
    // A missing "color" falls back to the current colour, which leaves it unchanged. The field
    // mode follows whichever radio button is selected afterwards.
    SetColor(MColorLink(MColor::FromString(item.GetAttribute(MString("color"), GetColor().ToString()))));
    if (const int32_t mode = GetSelectedModel(); mode >= 0)
        field_->SetMode(mode);
}

MColor MColorEditor::GetColor() const
{
    MSynchronizationLocker locker = ReadLock();
    // Channels are clamped again here because the bound values are plain ints.
    return MColor(ClampByte(channels_[Red]), ClampByte(channels_[Green]), ClampByte(channels_[Blue]),
                  ClampByte(channels_[Alpha]));
}

void MColorEditor::Update(const MColorLink& link, bool updateField)
{
    MSynchronizationLocker locker = WriteLock();
    color_.Assign(link);
    const MColor color = color_.GetValue();
    channels_[Red] = color.r;
    channels_[Green] = color.g;
    channels_[Blue] = color.b;
    channels_[Alpha] = color.a;
    // The previous hue and saturation are passed as fallbacks, so a grey or black colour keeps the
    // sliders' hue and saturation instead of resetting them.
    uint8_t hue = uint8_t(channels_[Hue]);
    uint8_t saturation = uint8_t(channels_[Saturation]);
    uint8_t value = 0;
    MColorEditorField::KeepHSV(color, hue, saturation, value);
    channels_[Hue] = hue;
    channels_[Saturation] = saturation;
    channels_[Value] = value;
    // The sliders are refreshed after all seven channels are written, so none shows a half-updated
    // colour.
    for (MTracker* slider : sliders_)
        slider->Actualise();
    // OnField passes false: the field is the source and already holds these components.
    if (updateField) {
        field_->SetHSV(hue, saturation, value);
        field_->SetColor(color);
    }
    hex_->SetText(color.ToString());
    Invalidate();
}

int32_t MColorEditor::GetSelectedModel() const
{
    const auto& members = models_.GetMembers();
    // Returns the selected radio's position among members, or -1 when none is selected.
    const auto found = std::find(members.begin(), members.end(), models_.GetSelected());
    return found == members.end() ? -1 : int32_t(found - members.begin());
}

bool MColorEditor::OnRgbaSlider(MOnNotifyParams*)
{
    MSynchronizationLocker locker = WriteLock();
    // The slider already wrote its channel, so GetColor holds the new RGBA. SetColor then derives
    // the HSV channels from it.
    SetColor(MColorLink(GetColor()));
    PostChange();
    return true;
}

bool MColorEditor::OnHsvSlider(MOnNotifyParams*)
{
    MSynchronizationLocker locker = WriteLock();
    // The HSV channels replace the colour part of the current colour, which keeps the current
    // alpha.
    MColor color = GetColor();
    color.SetHSV(uint8_t(channels_[Hue]), uint8_t(channels_[Saturation]), uint8_t(channels_[Value]));
    SetColor(MColorLink(color));
    PostChange();
    return true;
}

bool MColorEditor::OnField(MOnNotifyParams*)
{
    MSynchronizationLocker locker = WriteLock();
    MColor color = field_->GetColor();
    // The field's colour is opaque, so the editor's alpha is copied over.
    color.a = GetColor().a;
    // Written before Update so KeepHSV's fallbacks are the field's own components: dragging
    // saturation to 0 keeps the field's hue on the Hue slider.
    channels_[Hue] = field_->GetHue();
    channels_[Saturation] = field_->GetSaturation();
    channels_[Value] = field_->GetValue();
    Update(MColorLink(color), false);
    PostChange();
    return true;
}

bool MColorEditor::OnSwatch(MOnClickParams* params)
{
    // Clicks from senders that are not colour buttons are ignored.
    if (auto* swatch = dynamic_cast<MColorButton*>(params->sender)) {
        SetColor(MColorLink(swatch->GetColor()));
        PostChange();
    }
    return true;
}

bool MColorEditor::OnModel(MOnNotifyParams*)
{
    MSynchronizationLocker locker = WriteLock();
    if (const int32_t mode = GetSelectedModel(); mode >= 0)
        field_->SetMode(mode);
    return true;
}

bool MColorEditor::OnHex(MOnNotifyParams*)
{
    {
        // The lock is scoped so it is released before PostChange runs handlers.
        MSynchronizationLocker locker = WriteLock();
        SetColor(MColorLink(MColor::FromString(hex_->GetText())));
    }
    PostChange();
    return true;
}

uint32_t MColorEditor::GetClipboardFormat() { return MClipboard::RegisterFormat(MString("TarnwickColor")); }

void MColorEditor::Copy()
{
    try {
        MXMLItem item(MString("MColor"));
        item.SetText(GetColor().ToString());
        MClipboard::SetXML(GetClipboardFormat(), item);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Nothing was copied: the clipboard keeps what it held.
    }
}

void MColorEditor::Paste()
{
    try {
        MXMLItem item;
        // Reading comes first, so if it throws the colour is untouched and no change is posted.
        MClipboard::GetXML(GetClipboardFormat(), item);
        {
            MSynchronizationLocker locker = WriteLock();
            SetColor(MColorLink(MColor::FromString(item.GetText())));
        }
        PostChange();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // No colour on the clipboard: nothing changes.
    }
}

void MColorEditor::OnCopyClick(MOnItemParams<MCaptionButton*>*) { Copy(); }
void MColorEditor::OnPasteClick(MOnItemParams<MCaptionButton*>*) { Paste(); }

bool MColorEditor::StorePreset(MXMLItem* preset, int32_t, MControl*, bool)
{
    // Written under "value", the attribute PresetColor reads back for LoadPreset and the preview.
    preset->SetAttribute(MString("value"), GetColor().ToString());
    return true;
}

bool MColorEditor::LoadPreset(MXMLItem* preset, int32_t)
{
    SetColor(MColorLink(PresetColor(preset)));
    return true;
}

bool MColorEditor::GetPresetPreview(MXMLItem* preset, MContent& content)
{
    // The preview bitmap is handed to the content, which owns it afterwards.
    auto bitmap = std::make_unique<MBitmap>(ScaleX(48), ScaleY(24));
    bitmap->Fill(PresetColor(preset));
    content.SetOwnedBitmap(std::move(bitmap));
    return true;
}
