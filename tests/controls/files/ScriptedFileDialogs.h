#pragma once

#include "controls/basic/MStatic.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "ui/window/MModalAnswers.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Answers the file controls' dialogs while they wait: the text dialog gets
// the typed text and OK (or is cancelled without one), questions the answer,
// information and error boxes are closed; each is logged as
// "text: prompt" or "title: message".
class ScriptedFileDialogs {
public:
    ScriptedFileDialogs()
    {
        MSetModalIdleHandler([this](MControl* window) {
            if (auto* text = dynamic_cast<MEditTextDialog*>(window)) {
                log.push_back("text: " + text->GetEdit()->GetCaption().ToUTF8() + " [" + text->GetEdit()->GetText().ToUTF8() + "]");
                if (!typed) {
                    window->EndModal(int32_t(MModalValue::Cancel));
                    return;
                }
                text->SetEditText(MString::FromUTF8(*typed));
                window->EndModal(int32_t(MModalValue::Ok));
            } else if (auto* box = dynamic_cast<MMessageDialogWindow*>(window)) {
                log.push_back(window->GetCaption().ToUTF8() + ": "
                              + box->GetTextStatic()->GetContent().GetText().ToUTF8());
                window->EndModal(int32_t(yes ? MModalValue::Yes : MModalValue::No));
            } else if (other) {
                other(window);
            } else {
                window->EndModal(int32_t(MModalValue::Cancel));
            }
        });
    }
    ~ScriptedFileDialogs() { MSetModalIdleHandler(nullptr); }

    std::optional<std::string> typed;
    bool yes = false;
    std::vector<std::string> log;
    // Any other modal window; cancelled when not set.
    std::function<void(MControl*)> other;
};

} // namespace test
