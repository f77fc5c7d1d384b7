/*
 * Draws a colour as a framed swatch in a button and keeps it in a "color" XML attribute, both as
 * markup and as saved state. MColorSelectButton opens a modal MColorEditor on each click. A notify
 * handler copies every editor change into the button while the window is open. On close the button
 * keeps the editor's colour on OK or restores the colour held before opening, then posts a change.
 */
#include "controls/editors/MColorButton.h"

#include "controls/editors/MColorEditor.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"

#include <memory>

namespace {

constexpr int32_t LineTextFlags = 0x18;
constexpr int32_t CaptionWindow = 2;

} // namespace

// Starts with an empty caption; the content flags are passed through as they are.
MColorButton::MColorButton(MControl* parent, const MString& name, const MColorLink& color)
    : MButton(parent, name, MContent(MString(), LineTextFlags)),
      color_(color)
{
}

MColorButton::~MColorButton() = default;

void MColorButton::LoadXmlAttributes(MXMLItem& item)
{
    MButton::LoadXmlAttributes(item);
    // The colour is replaced only when the attribute is present.
    if (item.HasAttribute(MString("color")))
        SetColor(MColorLink(MColor::FromString(item.GetAttribute(MString("color")))));
}

MPoint MColorButton::GetContentSize() { return MPoint(ScaleX(32), ScaleY(16)); }

void MColorButton::Paint(MDrawer& drawer)
{
    // The outline sits 4 pixels inside the content rect, and the fill one pixel further in so it
    // leaves the outline visible.
    MRect frame = GetContentRect();
    frame.Deflate(4, 4);
    const MColor shape = GetShapeColor();
    drawer.Rectangle(frame, shape, MColorOp::Alphablend);
    MColor swatch = GetColor();
    swatch.a = shape.a;
    frame.Deflate(1, 1);
    drawer.FillRectangle(frame, swatch, MColorOp::Alphablend);
}

bool MColorButton::SaveState(MXMLItem& item)
{
    MControlContent::SaveState(item);
    item.SetAttribute(MString("color"), GetColor().ToString());
    return true;
}

void MColorButton::LoadState(MXMLItem& item)
{
    MControlContent::LoadState(item);
    // The current colour is the fallback, so a missing attribute keeps it.
    SetColor(MColorLink(MColor::FromString(item.GetAttribute(MString("color"), GetColor().ToString()))));
}

void MColorButton::SetColor(const MColorLink& color)
{
    MSynchronizationLocker locker = WriteLock();
    // Assign reports whether anything changed; the control repaints only then.
    if (color_.Assign(color))
        Invalidate();
}

MColorSelectButton::MColorSelectButton(MControl* parent, const MString& name, const MColorLink& color)
    : MColorButton(parent, name, color)
{
}

MColorSelectButton::~MColorSelectButton() = default;

void MColorSelectButton::Click(int32_t x, int32_t y)
{
    // The base click runs first, and the colour is saved beforehand so a cancel can restore it.
    MButton::Click(x, y);
    const MColor old = GetColor();
    // The unique_ptr destroys the editor when Click returns, after ShowModal has finished.
    auto editor = std::make_unique<MColorEditor>(nullptr, GetId() + "Editor");
    editor->AddOkCancelRow();
    editor->InitializeWindow(this, TranslateText(MString("Select a color")), true, MPoint(0, 0), MPoint(1, 1));
    editor->SetControlType(int32_t(MControlType::Window));
    editor->SetCaptionType(CaptionWindow);
    editor->SetColor(MColorLink(old));
    // The handler is attached before the window is shown, so changes made while it is modal reach
    // the button.
    editor->NotifyEvents[NotifyChange].AddHandler(this, &MColorSelectButton::OnEditorChanged);
    const bool confirmed = editor->ShowModal(this) == int32_t(MModalValue::Ok);
    SetColor(MColorLink(confirmed ? editor->GetColor() : old));
    PostChange();
}

bool MColorSelectButton::OnEditorChanged(MOnNotifyParams* params)
{
    // Notifications from any sender other than an MColorEditor are ignored; true is returned
    // either way.
    auto* editor = dynamic_cast<MColorEditor*>(params->sender);
    if (!editor)
        return true;
    MSynchronizationLocker locker = WriteLock();
    SetColor(MColorLink(editor->GetColor()));
    PostChange();
    return true;
}
