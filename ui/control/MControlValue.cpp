/*
 * Shows one MValue, or a range from a value to a maximum value, as the control's text content and
 * edits it by steps, positions, indices, defaults and a text dialog. Each edit runs under the
 * write lock. Most edits end in Notify, which rebuilds the content with Actualise and posts the
 * change; index edits post the change and relayout instead. FlagOwnsValue and FlagOwnsMaxValue
 * record whether each pointer is owned or borrowed, and Replace keeps each flag in step with its
 * pointer. The values' state goes to and from XML, and a replaceable factory supplies the text
 * dialog.
 */
#include "ui/control/MControlValue.h"

#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "ui/control/MControlScopes.h"
#include "ui/layout/MXmlLoader.h"
#include "ui/value/MValue.h"

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, so the default exists on first use. MSetValueTextDialogFactory assigns
// into this same object, and a null factory makes EditValueAsText return without a dialog.
MValueTextDialogFactory& TextDialogFactory()
{
    // The text edit dialog unless another provider is set.
    static MValueTextDialogFactory factory = &MCreateEditTextDialog;
    return factory;
}

constexpr int32_t ValueTextFlags = 0x19;

} // namespace

void MSetValueTextDialogFactory(MValueTextDialogFactory factory) { TextDialogFactory() = std::move(factory); }

MControlValue::MControlValue(MControl* parent, const MString& name, MValue* value, bool ownsValue)
    : MControlContent(parent, name, MContent(MString(), MValue::ContentTextFlags)),
      value_(value)
{
    // The maximum is not owned until SetMaxValue or XML gives one. The menu and text editing start
    // enabled.
    SetFlag(FlagOwnsValue, ownsValue);
    SetFlag(FlagOwnsMaxValue, false);
    SetFlag(FlagValueMenu, true);
    SetFlag(FlagTextEdit, true);
    if (value_)
        Actualise();
}

MControlValue::~MControlValue()
{
    if (GetFlag(FlagOwnsValue))
        delete value_;
    if (GetFlag(FlagOwnsMaxValue))
        delete maxValue_;
}

void MControlValue::Replace(MValue*& slot, int32_t ownsFlag, MControlValue* control, MValue* value, bool owns)
{
    // The slot != value test keeps a value that is passed in again from being deleted and then
    // stored. The flag then follows the new value's ownership.
    if (control->GetFlag(ownsFlag) && slot != value)
        delete slot;
    slot = value;
    control->SetFlag(ownsFlag, owns);
}

void MControlValue::SetValue(MValue* value, bool owns)
{
    MSynchronizationLocker locker = WriteLock();
    Replace(value_, FlagOwnsValue, this, value, owns);
    Actualise();
}

void MControlValue::SetMaxValue(MValue* value, bool owns)
{
    MSynchronizationLocker locker = WriteLock();
    Replace(maxValue_, FlagOwnsMaxValue, this, value, owns);
    Actualise();
}

MContent MControlValue::GetExtraContent() { return MContent(MString(), MValue::ContentTextFlags); }

void MControlValue::LoadXmlAttributes(MXMLItem& item)
{
    MControlContent::LoadXmlAttributes(item);
    MSynchronizationLocker locker = WriteLock();
    // Each sub-item found becomes a new value that the control owns, replacing the previous one.
    if (item.HasSubItem(MString("value")))
        Replace(value_, FlagOwnsValue, this, MXmlLoader::CreateValue(*item.GetSubItem()).release(), true);
    if (item.HasSubItem(MString("maxvalue")))
        Replace(maxValue_, FlagOwnsMaxValue, this, MXmlLoader::CreateValue(*item.GetSubItem()).release(), true);
    Actualise();
}

void MControlValue::UpdateRectangles()
{
    MControlContent::UpdateRectangles();
    Actualise();
}

void MControlValue::Actualise()
{
    MSynchronizationLocker locker = WriteLock();
    if (!value_) {
        SetContent(MContent(MString(), MValue::ContentTextFlags));
        return;
    }
    MContent content;
    // With a maximum, the two positions are first put in order: value 0.7 and maximum 0.3 become
    // 0.3 and 0.7. The text then reads value .. maximum.
    if (maxValue_) {
        const double low = value_->GetPosition();
        const double high = maxValue_->GetPosition();
        if (low > high) {
            value_->SetPosition(high);
            maxValue_->SetPosition(low);
        }
        content = MContent(value_->GetText() + MString(" .. ") + maxValue_->GetText(), ValueTextFlags);
    } else {
        content = value_->GetContent();
    }
    content.SetTextFlags(ValueTextFlags);
    SetContent(content);
}

void MControlValue::Notify()
{
    Actualise();
    PostChange();
}

void MControlValue::Paint(MDrawer& drawer)
{
    MSynchronizationLocker locker = ReadLock();
    if (fillAlpha_ > 0 && value_) {
        MRect r = GetClientRect();
        // Position times client width, rounded and held inside the rectangle: position 0.25 with
        // x1 10 and x2 110 gives extent 25 and a fill up to x 35.
        const double extent = std::floor(value_->GetPosition() * (r.x2 - r.x1) + 0.5);
        const double x = std::clamp(r.x1 + extent, double(r.x1), double(r.x2));
        r.x2 = int32_t(x);
        drawer.FillRectangle(r, drawer.GetShapeColor().WithScaledAlpha(fillAlpha_), MColorOp::Overlay);
    }
    // The base class paints with FlagUpperCase off, and the saved setting is restored right after.
    const bool upper = GetFlag(FlagUpperCase);
    SetFlag(FlagUpperCase, false);
    MControlContent::Paint(drawer);
    SetFlag(FlagUpperCase, upper);
}

void MControlValue::StepValue(int32_t steps, bool maximum)
{
    MSynchronizationLocker locker = WriteLock();
    MValue* value = maximum ? maxValue_ : value_;
    // Notify runs only when Step reports a change.
    if (value && steps != 0 && value->Step(steps))
        Notify();
}

void MControlValue::ResetToDefault()
{
    MSynchronizationLocker locker = WriteLock();
    bool changed = value_ && value_->SetDefault();
    // The maximum's SetDefault comes before || changed, so it runs even when the value already
    // changed.
    changed = (maxValue_ && maxValue_->SetDefault()) || changed;
    if (changed)
        Notify();
}

void MControlValue::SetNormalizedPosition(double position, bool maximum)
{
    MSynchronizationLocker locker = WriteLock();
    MValue* value = maximum ? maxValue_ : value_;
    // Clamped to 0..1 first, so 1.3 sets 1.0.
    if (value && value->SetPosition(std::clamp(position, 0.0, 1.0)))
        Notify();
}

bool MControlValue::IsEnumerable() const
{
    MSynchronizationLocker locker = ReadLock();
    return value_ && !maxValue_ && value_->GetCount() > 0;
}

void MControlValue::StepEnumValue(int32_t delta)
{
    if (!IsEnumerable())
        return;
    MSynchronizationLocker locker = WriteLock();
    const int64_t n = value_->GetCount();
    // Adding n before the second modulo keeps the result non-negative: count 5, index 0, delta -1
    // gives ((-1 % 5) + 5) % 5 = 4.
    const int64_t wrapped = ((int64_t(value_->GetIndex()) + delta) % n + n) % n;
    value_->SetIndex(int32_t(wrapped));
    PostChange();
    Relayout();
}

void MControlValue::ChooseIndex(int32_t index)
{
    {
        // The lock is released before PostChange and Relayout run.
        MSynchronizationLocker locker = WriteLock();
        if (!value_)
            return;
        value_->SetIndex(index);
    }
    PostChange();
    Relayout();
}

void MControlValue::EditValueAsText(bool maximum)
{
    MCursorOverrideSuspender suspender;
    // Asking for the maximum when there is none edits the value itself, under the plain title.
    MValue* value = maximum && maxValue_ ? maxValue_ : value_;
    if (!value || !TextDialogFactory())
        return;
    const char* title = maximum && maxValue_ ? "Enter new maximum value" : "Enter new value";
    // The dialog is held in textDialog_, so it outlives this call until a later call replaces it.
    textDialog_ = TextDialogFactory()(MValueTextDialogRequest {
        this, MContent(TranslateText(MString(title)), MValue::ContentTextFlags), value->GetText(),
        &value->GetCharFilter()});
    if (!textDialog_)
        return;
    value->CreateTextEditorExtension(textDialog_->GetWindow());
    // The lambda records which slot to edit, not the pointer.
    const bool editsMaximum = value == maxValue_;
    textDialog_->ShowPopup(this, [this, editsMaximum](const MString& text) {
        {
            MSynchronizationLocker locker = WriteLock();
            // The value in place now: it may have been replaced while the dialog was open.
            MValue* edited = editsMaximum ? maxValue_ : value_;
            if (!edited)
                return;
            edited->SetText(text);
        }
        Notify();
    });
}

bool MControlValue::SaveState(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    // Each SaveAttribute comes before || written, so every part is saved and the result is true if
    // any part wrote.
    bool written = MControlContent::SaveState(item);
    if (value_)
        written = value_->SaveAttribute(item) || written;
    if (maxValue_)
        written = maxValue_->SaveAttribute(*item.GetOrAddSubItem(MString("MaxValue"))) || written;
    return written;
}

void MControlValue::LoadState(MXMLItem& item)
{
    MControlContent::LoadState(item);
    {
        MSynchronizationLocker locker = WriteLock();
        // A selected attribute takes precedence over the values' own attributes and sets the
        // index, with 0 as the default.
        if (item.HasAttribute(MString("selected"))) {
            if (value_)
                value_->SetIndex(item.GetAttribute(MString("selected"), 0));
        } else {
            if (value_)
                value_->LoadAttribute(item);
            if (maxValue_) {
                // When no MaxValue sub-item exists, an empty item of that name is passed, so the
                // maximum still gets its LoadAttribute call.
                MXMLItem none(nullptr, MString("MaxValue"));
                MXMLItem* saved = item.FindSubItem(MString("MaxValue"));
                maxValue_->LoadAttribute(saved ? *saved : none);
            }
        }
        Actualise();
    }
    NotifyEvents[NotifyStateLoaded].Fire(MOnNotifyParams(this));
}

void MControlValue::LoadNoState()
{
    {
        MSynchronizationLocker locker = WriteLock();
        if (value_)
            value_->SetDefault();
        if (maxValue_)
            maxValue_->SetDefault();
        Actualise();
    }
    NotifyEvents[NotifyStateLoaded].Fire(MOnNotifyParams(this));
}
