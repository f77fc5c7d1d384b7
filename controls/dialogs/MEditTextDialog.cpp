/*
 * Builds the text-input dialog in one of three modes, with an optional prompt, the edit's
 * on-screen keyboard, a caller container and OK and Cancel buttons. AskForText and
 * AskForTextAndInfo run it modally and copy the texts back only when it closes with OK.
 * CreateNonModal and ShowNonModal show it as a popup instead. PostClosedNotification then fires
 * OnText with the first edit's text, again only on OK. ValueTextDialog wraps a popup dialog for
 * value controls and forwards that text to a callback.
 */
#include "controls/dialogs/MEditTextDialog.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MKeyboardControl.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MStatic.h"
#include "controls/edit/MEdit.h"
#include "foundation/text/MCharFilter.h"
#include "ui/control/MControlScopes.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

namespace {

constexpr int32_t CaptionNone = 0;
constexpr int32_t CaptionSmall = 1;

// Both multi-line modes map to the same window name.
const char* WindowName(MEditTextDialog::Mode mode)
{
    return mode == MEditTextDialog::SingleLine ? "EditDialog" : "EditDialogMultiLine";
}

// The value controls' view of a popup text dialog.
class ValueTextDialog : public MValueTextDialog, public MEventTarget {
public:
    // The adapter owns the dialog. The handler is registered here, so every OK close reaches
    // OnText.
    explicit ValueTextDialog(std::unique_ptr<MEditTextDialog> dialog) : dialog_(std::move(dialog))
    {
        dialog_->OnText.AddHandler(this, &ValueTextDialog::OnText);
    }
    MControl* GetWindow() override { return dialog_.get(); }
    // Each call replaces the stored callback, so only the latest one receives the text.
    void ShowPopup(MControl* owner, std::function<void(const MString& text)> confirmed) override
    {
        confirmed_ = std::move(confirmed);
        dialog_->ShowPopup(owner);
    }

private:
    // With no callback stored, the text is dropped. The event counts as handled either way.
    bool OnText(MOnStringParams* params)
    {
        if (confirmed_)
            confirmed_(params->text);
        return true;
    }

    std::unique_ptr<MEditTextDialog> dialog_;
    std::function<void(const MString& text)> confirmed_;
};

} // namespace

MEditTextDialog::MEditTextDialog(MControl* owner, const MContent& prompt, const MString& text, bool showCancel,
                                 const MString& title, const MCharFilter::Interface* filter, bool password, Mode mode)
    : MControl(nullptr, MString(WindowName(mode)))
{
    // Initial width is a quarter of the work area (480 on a 1920-wide area) and initial height is
    // 1.
    InitializeWindow(owner, title, true, MPoint(0, 0), MPoint(GetWorkArea().GetWidth() / 4, 1));
    SetAutoDetectMinimalSize(false);
    SetFlag(FlagSizesAdapted, false);
    SetSaveSubControlState(false);
    if (title.IsEmpty()) {
        SetCaptionType(CaptionNone);
        SetFlag26(false);
    }
    // A null filter becomes the all-characters filter, so every later SetFilter call gets a real
    // filter.
    if (!filter)
        filter = &MCharFilter::AllFilter();
    // Made before every other bottom layout, so the OK and Cancel row sits lowest.
    auto* buttons = new MLayoutBottom(this);
    // A plain-text prompt such as "Name:" gives promptText and no static. A non-empty prompt that
    // is not plain text, such as an icon, gives the static. An empty prompt gives neither.
    const MString promptText = prompt.IsPlainText() ? prompt.GetText() : MString();
    const bool promptStatic = !prompt.IsEmpty() && promptText.IsEmpty();

    // Bottom rows stack upwards in the order they are made: keyboard, container, then the edit,
    // all above the buttons.
    if (mode == SingleLine) {
        if (promptStatic)
            SetLayout(CreatePrompt(prompt));
        edit_ = new MEdit(this, MString("Editor"), text, false);
        edit_->SetLayoutBorder(MPoint(5, 5));
        // The filter is set before the keyboard is made, so the keyboard offers what the edit accepts.
        edit_->SetFilter(filter);
        (new MLayoutBottom(this))->AddControl(edit_->CreateKeyboardControl(this));
        container_ = new MContainer(this, MString("Container"));
        container_->SetLayoutRatioY(0);
        (new MLayoutBottom(this))->AddControl(container_);
        (new MLayoutBottom(this))->AddControl(edit_);
    } else {
        auto* column = new MLayoutVertical(this);
        if (promptStatic) {
            MStatic* info = CreatePrompt(prompt);
            info->SetLayoutRatioY(0);
            column->AddControl(info);
        }
        // A short single-line edit with a small minimum size, above a large multi-line second
        // edit. The second edit starts empty; AskForTextAndInfo fills it afterwards.
        if (mode == LineAndMultiLine) {
            edit_ = new MEdit(this, MString("Editor"), text, false);
            edit_->SetMinClientSizeX(20);
            edit_->SetMinClientSizeY(20);
            edit_->SetLayoutRatioY(0);
            edit_->SetLayoutBorder(MPoint(5, 5));
            column->AddControl(edit_);
            secondEdit_ = new MMultiLineEdit(this, MString("Editor"), MString(), false);
            secondEdit_->SetFilter(filter);
            secondEdit_->SetLayoutBorder(MPoint(5, 5));
            secondEdit_->SetMinClientSizeX(200);
            secondEdit_->SetMinClientSizeY(200);
            column->AddControl(secondEdit_);
        } else {
            edit_ = new MMultiLineEdit(this, MString("Editor"), text, false);
            edit_->SetLayoutBorder(MPoint(5, 5));
            edit_->SetMinClientSizeX(200);
            edit_->SetMinClientSizeY(200);
            column->AddControl(edit_);
        }
        // Covers the first edit in all three modes; the second edit got its filter above.
        edit_->SetFilter(filter);
        MKeyboardControl* keyboard = edit_->CreateKeyboardControl(this);
        keyboard->SetLayoutRatioY(0);
        column->AddControl(keyboard);
        container_ = new MContainer(this, MString("Container"));
        container_->SetLayoutRatioY(0);
        column->AddControl(container_);
    }

    // The preset text is selected, so typing replaces it.
    edit_->SelectAll();
    // The mask goes on the first edit only, never on the second.
    if (password)
        edit_->SetPasswordChar();
    if (!promptText.IsEmpty())
        edit_->SetCaption(promptText, CaptionSmall);

    // OK is the default button and ends with the Ok result that AskForText, AskForTextAndInfo and
    // PostClosedNotification test.
    ok_ = new MButton(this, MString("Ok"), MContent(MStdIcon::Ok, 0));
    ok_->SetModalValue(MModalValue::Ok);
    ok_->SetMinClientSizeY(24);
    ok_->SetDefault();
    buttons->AddControl(ok_);
    // Without showCancel, cancel_ stays null.
    if (showCancel) {
        cancel_ = new MButton(this, MString("Cancel"), MContent(MStdIcon::Cancel, 0));
        cancel_->SetModalValue(MModalValue::Cancel);
        buttons->AddControl(cancel_);
    }
    edit_->SetFocus();
}

MEditTextDialog::~MEditTextDialog() = default;

MStatic* MEditTextDialog::CreatePrompt(const MContent& prompt)
{
    // prompt_ is set only here, so it stays null when the prompt is plain text or empty.
    prompt_ = new MStatic(this, MString("Info"), prompt, false);
    prompt_->SetUpperCaseText(false);
    prompt_->SetLayoutBorder(MPoint(5, 10));
    return prompt_;
}

bool MEditTextDialog::AskForText(const MContent& prompt, MString& text, MControl* owner, const MString& title)
{
    // The suspender lives until the modal run ends.
    MCursorOverrideSuspender suspender;
    MEditTextDialog dialog(owner, prompt, text, true, title, &MCharFilter::AllFilter(), false, SingleLine);
    // Any result other than Ok leaves the caller's text untouched.
    if (dialog.ShowModal(owner) != int32_t(MModalValue::Ok))
        return false;
    text = dialog.edit_->GetText();
    return true;
}

bool MEditTextDialog::AskForTextAndInfo(const MContent& prompt, MString& text, const MString& secondCaption,
                                        MString& secondText, bool showCancel, MControl* owner, const MString& title,
                                        const MCharFilter::Interface* filter, bool password)
{
    MCursorOverrideSuspender suspender;
    MEditTextDialog dialog(owner, prompt, text, showCancel, title, filter, password, LineAndMultiLine);
    // Set after construction, because the constructor gives the second edit empty text.
    dialog.secondEdit_->SetCaption(secondCaption, CaptionSmall);
    dialog.secondEdit_->SetText(secondText);
    if (dialog.ShowModal(owner) != int32_t(MModalValue::Ok))
        return false;
    text = dialog.edit_->GetText();
    secondText = dialog.secondEdit_->GetText();
    return true;
}

std::unique_ptr<MEditTextDialog> MEditTextDialog::CreateNonModal(const MContent& prompt, bool showCancel,
                                                                 const MString& text, MControl* owner,
                                                                 const MString& title,
                                                                 const MCharFilter::Interface* filter, bool password)
{
    // Non-modal dialogs are always single line.
    return std::make_unique<MEditTextDialog>(owner, prompt, text, showCancel, title, filter, password, SingleLine);
}

void MEditTextDialog::ShowNonModal(MControl* owner)
{
    MCursorOverrideSuspender suspender;
    ShowPopup(owner);
}

std::unique_ptr<MValueTextDialog> MCreateEditTextDialog(const MValueTextDialogRequest& request)
{
    // The request's title becomes the prompt and the window title is empty, so the popup has no
    // caption bar. Cancel is shown and the text is not masked.
    return std::make_unique<ValueTextDialog>(MEditTextDialog::CreateNonModal(
        request.title, true, request.text, request.owner, MString(), request.filter, false));
}

// The base notification runs first. OnText then fires only for an Ok result, and it reaches both
// OpenNonModal handlers and ValueTextDialog.
void MEditTextDialog::PostClosedNotification()
{
    MControl::PostClosedNotification();
    if (GetModalResult() == int32_t(MModalValue::Ok))
        OnText.Fire(MOnStringParams(this, edit_->GetText()));
}

// Reads and writes the first edit only; the second edit is reached through GetSecondEdit.
MString MEditTextDialog::GetEditText() { return edit_->GetText(); }

void MEditTextDialog::SetEditText(const MString& text) { edit_->SetText(text); }
