#pragma once

#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MStatic.h"
#include "setup/wizard/MInfoSetupPage.h"
#include "setup/wizard/MSetupWindow.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/control/MControlContent.h"
#include "ui/value/MContent.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace test {

// A wizard run on the headless window layer in the built-in style, answered
// from a queue. Each time a modal window takes an answer the trace gets a
// line of what it shows then: for the wizard its page, the page's title and
// its buttons ("P" previous, "N" next, "E" exit; lower case when disabled,
// absent when hidden); for a box its title and text.
class WizardRun {
public:
    WizardRun()
    {
        MClearModalAnswers();
        MSetModalAnswerObserver([this](MControl* window, const MModalAnswer& answer) {
            trace.push_back(Describe(window) + " -> " + answer.control.ToUTF8());
            if (onAnswer)
                onAnswer(window);
        });
        MSetModalIdleHandler([this](MControl* window) {
            trace.push_back(Describe(window) + " -> unanswered");
            MWindows::Get()->GetWindowSystem()->EndModalLoop(window, -99);
        });
    }
    ~WizardRun()
    {
        MSetModalAnswerObserver(nullptr);
        MSetModalIdleHandler(nullptr);
        MClearModalAnswers();
    }

    // An answer for the wizard (window "MSetupWindow") or, with "next", for the next box.
    void Click(const char* control, const char* window = "MSetupWindow")
    {
        MQueueModalAnswer(MModalAnswer {MModalAnswer::Kind::Click,
                                        std::string(window) == "next" ? MString() : MString(window),
                                        MString(control), 0, MString()});
    }
    void Key(int32_t key, const char* window = "MSetupWindow")
    {
        MQueueModalAnswer(MModalAnswer {MModalAnswer::Kind::Key,
                                        std::string(window) == "next" ? MString() : MString(window), MString(), key,
                                        MString()});
    }

    static std::string Buttons(MSetupWindow& wizard)
    {
        std::string buttons;
        const std::pair<MButton*, char> all[] = {
            {wizard.PreviousButton, 'P'}, {wizard.NextButton, 'N'}, {wizard.ExitButton, 'E'}};
        for (auto [button, letter] : all)
            if (button->IsVisible())
                buttons += button->IsEnabled() ? letter : char(letter + 32);
        return buttons;
    }

    static std::string Describe(MControl* window)
    {
        if (auto* wizard = dynamic_cast<MSetupWindow*>(window)) {
            MSetupPage* page = wizard->GetCurrentPage();
            std::string line = page ? page->GetId().ToUTF8() : std::string("none");
            if (auto* info = dynamic_cast<MInfoSetupPage*>(page))
                line += " \"" + info->GetShownTitle().ToUTF8() + "\"";
            return line + " [" + Buttons(*wizard) + "]";
        }
        if (auto* box = dynamic_cast<MMessageDialogWindow*>(window))
            return "box \"" + box->GetCaption().ToUTF8() + "\" \""
                + box->GetTextStatic()->GetContentRef().GetText().ToUTF8() + "\"";
        return "window " + window->GetId().ToUTF8();
    }

    // Builds the wizard over the script and runs it; its modal result.
    int32_t Run(MLargeResourceLibrary& script, const fs::path& program)
    {
        MSetupWindow wizard(script, MString::FromUTF8(program.string()));
        if (onBuilt)
            onBuilt(wizard);
        const int32_t result = wizard.Run();
        setupExePath = wizard.SetupExePath.ToUTF8();
        return result;
    }

    // What the window shows once the GUI tick has repainted what changed.
    MBitmap Shown(MControl* window)
    {
        scene.Windows().OnTimer();
        scene.Pump();
        return BuiltInStyleScene::Presented(window);
    }

    BuiltInStyleScene scene;
    std::vector<std::string> trace;
    std::function<void(MControl*)> onAnswer;
    std::function<void(MSetupWindow&)> onBuilt;
    std::string setupExePath;
};

// A test over the fixture script "wizard": a fresh folder of its own, no
// installation left from before, a program for "setup.exe" and the run.
class WizardTest : public testing::Test {
protected:
    void SetUp() override
    {
        work = SandboxRoot() / "wizard" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        fs::remove_all(SandboxRoot() / "opt");
        fs::remove_all(fs::path(MFile::GetSystemPath(0).ToUTF8()));
        fs::create_directories(fs::path(MFile::GetSystemPath(0).ToUTF8()));
        WriteBytes(program, "#!/bin/sh\n");
    }

    static fs::path MainPath() { return fs::path(MFile::GetSystemPath(5).ToUTF8()) / "Wizard Fixture"; }
    // A program that appends its name and arguments to the log.
    fs::path Recorder(const std::string& name)
    {
        const fs::path path = work / name;
        WriteBytes(path, "#!/bin/sh\necho \"" + name + " $*\" >> '" + (work / "log").string() + "'\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    std::string Log() { return ReadBytes(work / "log"); }

    fs::path work;
    fs::path program = SandboxRoot() / "wizard-program";
    WizardRun run;
};

} // namespace test
