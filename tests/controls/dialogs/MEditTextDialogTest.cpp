/*
 * Checks the text-entry dialog in its modal, non-modal and value-editing uses. The table test
 * builds dialogs directly and reads their layout through ShapeOf. The other tests answer a running
 * dialog with queued keys and clicks, or with WhenShown, whose handler removes itself after the
 * first wait, and then check both the result and the strings passed by reference. Between dialogs
 * NextDialog waits out the window layer's input block, and the fixture's destructor clears the
 * handler and any answers left over.
 */
#include "controls/dialogs/MEditTextDialog.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MStatic.h"
#include "controls/edit/MEdit.h"
#include "foundation/text/MCharFilter.h"
#include "graphics/stml/MSTML.h"
#include "platform/window/VirtualKeys.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/control/MControlValue.h"
#include "ui/value/MContent.h"
#include "ui/value/MValueNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace test;

namespace {

namespace pw = platform::window;

// A plain-text prompt; the table below expects it to become the edit's caption rather than a
// separate static.
MContent PlainPrompt() { return MContent(MString("Name"), 0x18); }
// A markup prompt; the table below expects it to need its own static above an edit with no
// caption.
MContent MarkupPrompt() { return MContent(std::make_unique<MSTML>(MString("<b>Name</b> of it"))); }

// What a dialog shows, captured while it runs.
struct Shape {
    bool infoStatic = false;
    std::string editCaption;
    int32_t editCaptionType = -1;
    int32_t windowCaptionType = -1;
    // Holds the dialog's FlagPressHandled flag under this name.
    bool flag26 = false;
    bool cancelButton = false;
    std::string windowName;
};

Shape ShapeOf(MEditTextDialog& dialog)
{
    Shape shape;
    // A prompt static exists only when the prompt cannot be shown as the edit's caption.
    shape.infoStatic = dialog.GetPromptStatic() != nullptr;
    shape.editCaption = dialog.GetEdit()->GetCaption().ToUTF8();
    shape.editCaptionType = dialog.GetEdit()->GetCaptionType();
    shape.windowCaptionType = dialog.GetCaptionType();
    shape.flag26 = dialog.GetFlag(MControl::FlagPressHandled);
    shape.cancelButton = dialog.GetCancelButton() != nullptr;
    shape.windowName = dialog.GetId().ToUTF8();
    return shape;
}

class MEditTextDialogTest : public ControlWindowTest {
protected:
    ~MEditTextDialogTest() override
    {
        MSetModalIdleHandler(nullptr);
        // Answers a test did not use are dropped, so they cannot fire in another test's dialog.
        MClearModalAnswers();
    }
    // The window layer blocks input for 100 ms after a modal run ends.
    void NextDialog() { RunFor(200); }
    // Runs the action on the next modal dialog once it waits for input.
    static void WhenShown(std::function<void(MEditTextDialog&)> action)
    {
        // The handler takes its copy of the action by value, because the caller's std::function is
        // gone by the time a modal loop waits.
        MSetModalIdleHandler([action](MControl* window) {
            // The handler removes itself before the action runs, so it fires only on the first
            // wait, even when that window is not an edit-text dialog.
            MSetModalIdleHandler(nullptr);
            if (auto* dialog = dynamic_cast<MEditTextDialog*>(window))
                action(*dialog);
        });
    }
};

TEST_F(MEditTextDialogTest, PromptAndTitleDecideWhatIsShown)
{
    struct Case {
        const char* name;
        MContent prompt;
        const char* title;
        MEditTextDialog::Mode mode;
        bool infoStatic;
        const char* editCaption;
        int32_t editCaptionType;
        bool captionBar;
        const char* windowName;
    };
    // Only a non-empty plain-text prompt goes into the edit's caption, with caption type 1. Markup
    // and image prompts get a static, and the empty prompt gets neither. An empty title removes
    // the caption bar, and both multi-line modes use the name "EditDialogMultiLine".
    const Case cases[] = {
        {"plain prompt", PlainPrompt(), "Title", MEditTextDialog::SingleLine, false, "Name", 1, true, "EditDialog"},
        {"markup prompt", MarkupPrompt(), "Title", MEditTextDialog::SingleLine, true, "", -1, true, "EditDialog"},
        {"image prompt", MContent(MStdIcon::Help, 0), "Title", MEditTextDialog::SingleLine, true, "", -1, true,
         "EditDialog"},
        {"empty prompt", MContent(), "Title", MEditTextDialog::SingleLine, false, "", -1, true, "EditDialog"},
        {"no title", PlainPrompt(), "", MEditTextDialog::SingleLine, false, "Name", 1, false, "EditDialog"},
        {"multi-line, markup", MarkupPrompt(), "Title", MEditTextDialog::MultiLine, true, "", -1, true,
         "EditDialogMultiLine"},
        {"two fields, plain", PlainPrompt(), "Title", MEditTextDialog::LineAndMultiLine, false, "Name", 1, true,
         "EditDialogMultiLine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MEditTextDialog dialog(nullptr, c.prompt, MString("text"), true, MString(c.title), nullptr, false, c.mode);
        const Shape shape = ShapeOf(dialog);
        EXPECT_EQ(shape.infoStatic, c.infoStatic);
        EXPECT_EQ(shape.editCaption, c.editCaption);
        // A caption type of -1 in the table means the edit's caption type is not checked for that
        // case.
        if (c.editCaptionType >= 0) {
            EXPECT_EQ(shape.editCaptionType, c.editCaptionType);
        }
        EXPECT_EQ(shape.windowCaptionType != 0, c.captionBar);
        // The flag is checked only where there is no caption bar, and there it must be clear.
        if (!c.captionBar) {
            EXPECT_FALSE(shape.flag26);
        }
        EXPECT_EQ(shape.windowName, c.windowName);
        // A second edit exists only in the LineAndMultiLine mode.
        EXPECT_EQ(dialog.GetSecondEdit() != nullptr, c.mode == MEditTextDialog::LineAndMultiLine);
        EXPECT_TRUE(dialog.GetOkButton()->GetFlag(MButton::FlagDefault));
        EXPECT_EQ(dialog.GetOkButton()->GetModalValue(), MModalValue::Ok);
        EXPECT_EQ(dialog.GetCancelButton()->GetModalValue(), MModalValue::Cancel);
        for (auto [button, icon] : {std::pair(dialog.GetOkButton(), MStdIcon::Ok),
                                    std::pair(dialog.GetCancelButton(), MStdIcon::Cancel)}) {
            EXPECT_TRUE(button->GetContent().GetText().IsEmpty())
                << "the popup's buttons show their icons alone";
            EXPECT_EQ(button->GetContent().GetData().imageId, int32_t(icon));
        }
        // Each case must remember the window placement but never restore what was typed.
        EXPECT_FALSE(dialog.GetFlag(MControl::FlagSaveSubControlState)) << "the texts are never restored";
        EXPECT_TRUE(dialog.GetFlag(MControl::FlagAutoSaveState)) << "the placement is remembered";
    }
}

TEST_F(MEditTextDialogTest, AskForTextAnswersEachWayOfClosing)
{
    enum class Way { TypeEnter, ClickOk, Escape, ClickCancel, Close, EmptyOk };
    struct Case {
        Way way;
        bool result;
        const char* text;
    };
    // Only the two ways that end with OK change the text; every way of cancelling leaves "old" in
    // place.
    const Case cases[] = {
        {Way::TypeEnter, true, "new"}, {Way::ClickOk, true, "old"},     {Way::Escape, false, "old"},
        {Way::ClickCancel, false, "old"}, {Way::Close, false, "old"}, {Way::EmptyOk, true, ""},
        // A character above U+FFFF is one key that types both its units.
        {Way::TypeEnter, true, "Tarnwick\U0001F600Sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.way));
        switch (c.way) {
        case Way::TypeEnter:
            // The initial text is selected, so typing replaces it.
            AnswerType("", "Editor", c.text);
            AnswerKey("", pw::VK_RETURN);
            break;
        case Way::ClickOk:
            AnswerClick("", "Ok");
            break;
        case Way::Escape:
            AnswerKey("", pw::VK_ESCAPE);
            break;
        case Way::ClickCancel:
            AnswerClick("", "Cancel");
            break;
        case Way::Close:
            WhenShown([](MEditTextDialog& dialog) {
                platform::window::headless::RequestClose(MWindowSystemMSWindows::GetHandle(&dialog));
            });
            break;
        case Way::EmptyOk:
            AnswerKey("", 8); // backspace deletes the selected text
            AnswerKey("", pw::VK_RETURN);
            break;
        }
        MString text("old");
        // AskForText returns true only for OK, and only then writes the edit's text back into the
        // reference.
        EXPECT_EQ(MEditTextDialog::AskForText(PlainPrompt(), text, nullptr), c.result);
        EXPECT_EQ(text.ToUTF8(), c.text);
        // Every queued answer must have been used up by the run.
        EXPECT_EQ(MCountModalAnswers(), 0);
        NextDialog();
    }
}

TEST_F(MEditTextDialogTest, WithoutCancelButtonClosingStillCancels)
{
    MEditTextDialog dialog(nullptr, PlainPrompt(), MString("x"), false, MString("T"), nullptr, false,
                           MEditTextDialog::SingleLine);
    EXPECT_EQ(dialog.GetCancelButton(), nullptr);
    WhenShown([](MEditTextDialog& shown) {
        platform::window::headless::RequestClose(MWindowSystemMSWindows::GetHandle(&shown));
    });
    EXPECT_NE(dialog.ShowModal(nullptr), int32_t(MModalValue::Ok)) << "a closed window is no OK";
    NextDialog();
    MEditTextDialog escaped(nullptr, PlainPrompt(), MString("x"), false, MString("T"), nullptr, false,
                            MEditTextDialog::SingleLine);
    AnswerKey("", pw::VK_ESCAPE);
    EXPECT_EQ(escaped.ShowModal(nullptr), int32_t(MModalValue::Cancel));
}

TEST_F(MEditTextDialogTest, TextAndInfoFilterBothMaskTheFirst)
{
    MString name("old name"), info("old info");
    // The handler types into both edits itself and then ends the dialog with OK, so the text check
    // covers both fields.
    WhenShown([](MEditTextDialog& dialog) {
        EXPECT_EQ(dialog.GetSecondEdit()->GetText().ToUTF8(), "old info");
        EXPECT_EQ(dialog.GetSecondEdit()->GetCaption().ToUTF8(), "Information");
        // The filter holds for what is typed into either edit.
        for (MEdit* edit : {dialog.GetEdit(), dialog.GetSecondEdit()}) {
            // Selecting all first makes the typed characters replace the old text.
            edit->SelectAll();
            for (char16_t c : std::u16string(u"a1b2")) {
                MSystemEvent typed;
                typed.kind = MSystemEvent::Character;
                typed.character = c;
                // Each character goes through OnSystemEvent, the way typed input arrives, so the
                // character filter applies to it.
                edit->OnSystemEvent(typed);
            }
        }
        // From "a1b2" the integer filter keeps "12". The first edit shows one mask character for
        // each kept digit, while the second shows the digits themselves.
        EXPECT_EQ(dialog.GetEdit()->GetDisplayText().ToUTF8(), "\u25CF\u25CF");
        EXPECT_EQ(dialog.GetSecondEdit()->GetDisplayText().ToUTF8(), "12");
        dialog.EndModal(int32_t(MModalValue::Ok));
    });
    EXPECT_TRUE(MEditTextDialog::AskForTextAndInfo(PlainPrompt(), name, MString("Information"), info, true, nullptr,
                                                   MString("T"), &MCharFilter::IntegerFilter(), true));
    // The masked first edit still returns its real text.
    EXPECT_EQ(name.ToUTF8(), "12");
    EXPECT_EQ(info.ToUTF8(), "12");
    NextDialog();

    // Escape makes the call return false and leaves both strings as the last run left them.
    AnswerKey("", pw::VK_ESCAPE);
    EXPECT_FALSE(MEditTextDialog::AskForTextAndInfo(PlainPrompt(), name, MString("Information"), info, true,
                                                    nullptr));
    EXPECT_EQ(name.ToUTF8(), "12");
    EXPECT_EQ(info.ToUTF8(), "12");
}

// Collects the texts the non-modal dialog reports.
struct TextSink : MEventTarget {
    // Records each reported text in order and returns true.
    bool OnText(MOnStringParams* params)
    {
        texts.push_back(params->text.ToUTF8());
        return true;
    }
    std::vector<std::string> texts;
};

TEST_F(MEditTextDialogTest, NonModalReportsTheTextOnlyOnOk)
{
    auto owner = MakeWindow("owner", MPoint(300, 200));
    ShowWindow(owner.get());
    TextSink sink;
    // The sink is shared, so the Cancel pass runs first and must add nothing; after the OK pass
    // the sink holds exactly one text.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        auto dialog = MEditTextDialog::OpenNonModal(PlainPrompt(), true, MString("7"), &sink, &TextSink::OnText,
                                                    owner.get(), MString(), &MCharFilter::AllFilter(), false);
        ASSERT_TRUE(dialog->IsVisible());
        // The initial "7" is selected, so inserting '9' replaces it and "9" is the text reported.
        dialog->GetEdit()->InsertChar(MChar(u'9'));
        Click(ok ? dialog->GetOkButton() : dialog->GetCancelButton());
        // Pumping delivers the click, which hides the dialog and reports the text.
        Pump();
        EXPECT_FALSE(dialog->IsVisible());
        EXPECT_EQ(sink.texts, ok ? std::vector<std::string> {"9"} : std::vector<std::string> {});
    }
}

TEST_F(MEditTextDialogTest, ValueControlsEditThroughTheDialog)
{
    using IntValue = MValueNumber<int, int, 1, 0>;
    auto owner = MakeWindow("owner", MPoint(300, 200));
    // The bound value starts at 5, within the range 0 to 100.
    auto* control = new MControlValue(owner.get(), MString("value"), new IntValue(MValueBinding<int>(5), 0, 100), true);
    ShowWindow(owner.get());
    // The call returns while the dialog stays open, so the dialog is looked up among the open
    // windows.
    control->EditValueAsText(false);
    MEditTextDialog* dialog = nullptr;
    // If several edit-text dialogs are open, the last one in the window list is kept.
    for (MControl* window : windows->GetWindows())
        if (auto* found = dynamic_cast<MEditTextDialog*>(window))
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetEdit()->GetCaption().ToUTF8(), Translated("Enter new value"));
    EXPECT_EQ(dialog->GetEditText().ToUTF8(), "5");
    dialog->SetEditText(MString("42"));
    Click(dialog->GetOkButton());
    Pump();
    // OK writes the dialog's text back into the value control.
    EXPECT_EQ(control->GetContent().GetText().ToUTF8(), "42");
}

} // namespace
