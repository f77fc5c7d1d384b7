#pragma once

// The preset window over the headless window layer: an editor window whose
// control opens it, the test owners and scripted answers for the window's
// dialogs.

#include "controls/dialogs/MEditTextDialog.h"
#include "controls/dialogs/MFileDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/basic/MStatic.h"
#include "controls/edit/MEdit.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/presets/PresetTestOwners.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/window/MModalAnswers.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

// What the next dialog is answered: a name dialog gets the texts and OK (or
// is cancelled), a question Yes or No; error boxes are closed unasked.
struct PresetDialogAnswer {
    enum Kind { Ok, Cancel, Yes, No };
    PresetDialogAnswer(Kind kind, std::string text = "", std::string second = "")
        : kind(kind), text(std::move(text)), second(std::move(second))
    {
    }
    Kind kind;
    std::string text;
    std::string second;
};

class PresetWindowTest : public ControlWindowTest {
public:
    PresetWindowTest()
    {
        // The preset and window state files of earlier tests go.
        NamedOwner probe;
        std::filesystem::remove_all(PresetFileOf(probe.manager).parent_path());
        editor = MakeWindow("Editor", MPoint(400, 300));
        ShowWindow(editor.get());
        MSetModalIdleHandler([this](MControl* window) { Answer(window); });
    }
    ~PresetWindowTest() override { MSetModalIdleHandler(nullptr); }

    template <typename Owner>
    typename MPresetManagerT<Owner>::PresetWindow* Open(Owner& owner)
    {
        auto* window = owner.manager.ShowPresetWindow(editor.get());
        Pump();
        Deliver();
        return window;
    }

    // The file dialogs choose this file (a directory and a name) and end with OK; cancelled while it is empty.
    std::filesystem::path chosenFile;
    // The dialogs shown: "text: prompt [proposal]", "question: text", "error: message", "file: title".
    std::vector<std::string> shown;
    std::deque<PresetDialogAnswer> answers;
    std::unique_ptr<MControl> editor;

private:
    void Answer(MControl* window)
    {
        if (auto* box = dynamic_cast<MMessageDialogWindow*>(window)) {
            const std::string text = U8(box->GetTextStatic()->GetContent().GetText());
            const bool question = box->GetButtonCount() > 1;
            shown.push_back((question ? "question: " : "error: ") + text);
            const bool yes = question && !answers.empty() && answers.front().kind == PresetDialogAnswer::Yes;
            if (question && !answers.empty())
                answers.pop_front();
            window->EndModal(int32_t(yes ? MModalValue::Yes : MModalValue::No));
            return;
        }
        if (auto* files = dynamic_cast<MFileDialog*>(window)) {
            shown.push_back("file: " + U8(window->GetCaption()) + (files->IsSaveMode() ? " (save)" : " (open)"));
            if (chosenFile.empty()) {
                window->EndModal(int32_t(MModalValue::Cancel));
                return;
            }
            files->SetPath(MString::FromUTF8(chosenFile.parent_path().string()), false);
            files->SetFileName(MString::FromUTF8(chosenFile.filename().string()), false);
            window->EndModal(int32_t(MModalValue::Ok));
            return;
        }
        auto* dialog = dynamic_cast<MEditTextDialog*>(window);
        if (!dialog) {
            window->EndModal(int32_t(MModalValue::Cancel));
            return;
        }
        shown.push_back("text: " + U8(dialog->GetEdit()->GetCaption()) + U8(dialog->GetPromptStatic() ? dialog->GetPromptStatic()->GetContent().GetText() : MString()) + " [" + U8(dialog->GetEdit()->GetText()) + "]");
        if (answers.empty() || answers.front().kind != PresetDialogAnswer::Ok) {
            if (!answers.empty())
                answers.pop_front();
            window->EndModal(int32_t(MModalValue::Cancel));
            return;
        }
        dialog->GetEdit()->SetText(MString::FromUTF8(answers.front().text));
        if (dialog->GetSecondEdit())
            dialog->GetSecondEdit()->SetText(MString::FromUTF8(answers.front().second));
        answers.pop_front();
        window->EndModal(int32_t(MModalValue::Ok));
    }
};

// The preset file read back.
inline std::string PresetFileTree(const MPresetManagerBase& manager)
{
    MXMLItem document;
    document.LoadFromFile(MString::FromUTF8(PresetFileOf(manager).string()));
    return Tree(document);
}

} // namespace test
