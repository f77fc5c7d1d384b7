/*
 * Builds each message dialog with one constructor. It lays out the message, an image and a bottom
 * row of up to eight blank buttons; Run then gives the buttons their captions, icons and modal
 * values in order before the modal loop. Every public helper suspends the cursor override, builds
 * the dialog on the stack, runs it and maps the modal result to its own answer, so the window is
 * destroyed on return. The help helpers use a viewer window instead, with an optional extra button
 * whose Yes result tells a browser request apart from a plain close.
 */
#include "controls/dialogs/MMessageDialogWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MStatic.h"
#include "controls/editors/MViewerWindow.h"
#include "foundation/text/MTranslation.h"
#include "ui/control/MControlScopes.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"
#include "ui/window/MStandardDialogs.h"

#include <algorithm>

namespace {

constexpr uint8_t SingleLineCentred = 0x18;
constexpr uint8_t VerticalCentre = 8;

// An empty title is replaced by the translated fallback, so "Error" appears in the user's
// language; a non-empty title is passed through untranslated.
MString TitleOr(const MString& title, const char* fallback)
{
    return title.IsEmpty() ? TranslateText(MString(fallback)) : title;
}

// Shows the help text in a viewer window, with the browser button when asked; the modal result.
int32_t RunHelpViewer(const MContent& text, MControl* owner, const MString& title, bool browserButton)
{
    // Held for the whole modal run and released when the function returns.
    MCursorOverrideSuspender suspender;
    MViewerWindow viewer(owner, MString("help"), text, title);
    viewer.SetMinClientSizeX(400);
    viewer.SetAutoSaveState(false);
    if (browserButton) {
        auto* generate = new MButton(&viewer, MString("Generate"),
                                     MContent(TranslateText(MString("Display in web browser")), SingleLineCentred));
        // Ending the viewer with this button yields Yes, which ShowHelpTextWithBrowserButton turns
        // into true; closing the viewer any other way gives another result.
        generate->SetModalValue(MModalValue::Yes);
        generate->SetHelp(TranslateText(MString(
            "<name>Display in web browser button</name> generates the documentation as HTML and opens it in your "
            "web browser. That way it may be easier for you to read and you can browse it offline without having "
            "the software open, on your mobile device for instance.")));
        // Inserted at position 0, ahead of the buttons the viewer already has in its row.
        viewer.GetButtonRow().layout->InsertControl(generate, 0);
    }
    return viewer.ShowModal(MControl::OwnerKeep);
}

} // namespace

MMessageDialogWindow::MMessageDialogWindow(MControl* owner, const MString& title, int32_t buttonCount,
                                           int32_t defaultButton, const MContent& text, const MContent& image)
    : MControl(nullptr, MString())
{
    // The height of 1 is only a start, and the adapting text static sets the real height; for
    // example, a 1920-pixel-wide work area gives a 480-pixel-wide dialog.
    const int32_t quarterWidth = GetWorkArea().GetWidth() / 4;
    InitializeWindow(owner, title, true, MPoint(0, 0), MPoint(quarterWidth, 1));
    SetResizable(false);
    SetAutoSaveState(false);
    SetAutoDetectMinimalSize(false);
    SetFlag(FlagSizesAdapted, false);
    SetFlag62(false);

    image_ = new MStatic(this, MString("Image"), image, false);

    MContent message = text;
    message.SetAlignment(0);
    // A message flagged as one centred line is reflagged to vertical centring alone; any other
    // flags are kept as given.
    if (message.GetTextFlags() == SingleLineCentred)
        message.SetTextFlags(VerticalCentre);
    text_ = new MStatic(this, MString("Info"), message, false);
    text_->SetUpperCaseText(false);
    text_->SetFlag(FlagPlasticAdaptSize, true);
    text_->SetLayoutRatio(MPoint(100, 100));
    text_->SetLayoutBorder(MPoint(10, 10));
    SetLayout(text_);

    auto* row = new MLayoutBottom(this);
    // Clamped to 0..8 so the loop never writes past buttons_: 12 gives 8 buttons and -1 gives
    // none. Each button starts blank with modal value Ok until Run relabels it.
    buttonCount_ = std::clamp(buttonCount, 0, MaxButtons);
    for (int32_t i = 0; i < buttonCount_; ++i) {
        auto* button = new MButton(this, MString("Button") + MString::FromInt64(i), MContent(MString(), SingleLineCentred));
        button->SetModalValue(MModalValue::Ok);
        button->SetMinClientSizeY(std::max(button->GetMinClientSize().y, 24));
        row->AddControl(button);
        buttons_[i] = button;
    }
    // A default outside the created buttons, such as -1, leaves no default button and moves no
    // focus.
    if (defaultButton >= 0 && defaultButton < buttonCount_) {
        buttons_[defaultButton]->SetDefault();
        buttons_[defaultButton]->SetFocus();
    }
    // Left empty here for callers that add their own controls below the buttons.
    spareLayout_ = new MLayoutBottom(this);
    auto* left = new MLayoutLeft(this);
    left->AddControl(image_);
    SetShowHelp(0);
}

int32_t MMessageDialogWindow::Run(std::initializer_list<ButtonSpec> buttons)
{
    int32_t i = 0;
    // Specs are matched to buttons by position, so the first spec labels button 0; a spec without
    // a caption shows its icon alone.
    for (const ButtonSpec& spec : buttons) {
        MButton* button = buttons_[i++];
        button->SetContent(spec.caption ? MContent(TranslateText(MString(spec.caption)), spec.icon)
                                        : MContent(spec.icon, 0));
        button->SetModalValue(spec.value);
    }
    return ShowModal(OwnerKeep);
}

void MMessageDialogWindow::ShowInformation(const MContent& text, MControl* owner, const MString& title)
{
    MCursorOverrideSuspender suspender;
    MMessageDialogWindow dialog(owner, TitleOr(title, "Information"), 1, 0, text, MContent(MStdBitmap::Notice, 0));
    dialog.Run({{nullptr, MStdIcon::Ok, MModalValue::Ok}});
}

void MMessageDialogWindow::ShowError(const MContent& text, MControl* owner, const MString& title)
{
    MCursorOverrideSuspender suspender;
    MMessageDialogWindow dialog(owner, TitleOr(title, "Error"), 1, 0, text, MContent(MStdBitmap::Exclamation, 0));
    dialog.Run({{"Close", MStdIcon::Close, MModalValue::Ok}});
}

bool MMessageDialogWindow::AskQuestion(const MContent& text, MControl* owner, bool defaultYes, const MString& title)
{
    MCursorOverrideSuspender suspender;
    MMessageDialogWindow dialog(owner, TitleOr(title, "Question"), 2, defaultYes ? 0 : 1, text,
                                MContent(MStdBitmap::Question, 0));
    // Escape does not close the question, so the user has to choose an answer.
    dialog.SetCloseOnEscape(false);
    return dialog.Run({{"Yes", MStdIcon::Ok, MModalValue::Yes}, {"No", MStdIcon::Cancel, MModalValue::No}})
        == int32_t(MModalValue::Yes);
}

int32_t MMessageDialogWindow::AskQuestionWithIgnore(const MContent& text, MControl* owner, const MString& title)
{
    MCursorOverrideSuspender suspender;
    MMessageDialogWindow dialog(owner, TitleOr(title, "Question"), 3, 1, text, MContent(MStdBitmap::Question, 0));
    dialog.SetCloseOnEscape(false);
    // Ignore carries modal value Ok, which the switch maps to -1. The default button is index 1,
    // No.
    switch (MModalValue(dialog.Run({{"Yes", MStdIcon::Ok, MModalValue::Yes},
                                    {"No", MStdIcon::Cancel, MModalValue::No},
                                    {"Ignore", MStdIcon::Help, MModalValue::Ok}}))) {
    case MModalValue::Ok:
        return -1;
    case MModalValue::No:
        return 0;
    default: // Yes, and a closed window: try again
        return 1;
    }
}

void MMessageDialogWindow::ShowHelpText(const MContent& text, MControl* owner, const MString& title)
{
    RunHelpViewer(text, owner, title, false);
}

bool MMessageDialogWindow::ShowHelpTextWithBrowserButton(const MContent& text, MControl* owner,
                                                         const MString& title)
{
    return RunHelpViewer(text, owner, title, true) == int32_t(MModalValue::Yes);
}

// Entry points that call the static helpers with the default, empty title.
void MShowErrorDialog(const MContent& text, MControl* owner) { MMessageDialogWindow::ShowError(text, owner); }

void MShowInformationDialog(const MContent& text, MControl* owner)
{
    MMessageDialogWindow::ShowInformation(text, owner);
}

bool MShowHelpDialog(const MContent& text, MControl* owner)
{
    return MMessageDialogWindow::ShowHelpTextWithBrowserButton(text, owner);
}
