/*
 * Support for the setup-window tests. InstallSample drives the real wizard over the sample build's
 * installer until its final page, and SampleEntryExists checks that the registered installation
 * path is the sandbox's main path. SetupWindowTest starts the tick and installs a modal idle
 * handler. That handler records each unanswered message box as "caption | text" with its thread,
 * queues a click addressed to that box, and passes every other window to onWindow. The destructor
 * removes the handler, the queued answers and the server variable, so none of them reaches the
 * next test.
 */
#include "tests/setup/windows/WindowsTestSupport.h"

#include "controls/basic/MCheckBox.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "setup/wizard/MLicenceSetupPage.h"
#include "setup/wizard/MSetupWindow.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/value/MContent.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindows.h"

#include <optional>

namespace test {

void InstallSample()
{
    // Any earlier installation is removed first, so the wizard installs into an empty main path.
    fs::remove_all(SampleMainPath());
    const MString program = MString::FromUTF8((fs::path(TARNWICK_SAMPLE_BUILD) / "tarnwick-sample-setup").string());
    MSfx payload(program);
    MLargeResourceLibrary library;
    library.Open(payload);
    // The wizard's windows need a window manager; a suite without one gets a scene while it installs.
    std::optional<BuiltInStyleScene> scene;
    if (!MWindows::Get())
        scene.emplace();
    // "Next >" on every page, the licence accepted, until the installation has ended.
    MSetupWindow wizard(library, program);
    // The bound of 20 steps ends the loop if the wizard never reaches a final page; the assertions
    // below then fail.
    for (int32_t step = 0; step < 20 && !wizard.GetCurrentPage()->IsFinal; ++step) {
        if (auto* licence = dynamic_cast<MLicenceSetupPage*>(wizard.GetCurrentPage()))
            licence->GetAgreeBox()->SetCheckState(MValueLink(uint8_t(1)));
        wizard.OnNext();
    }
    // ASSERT in a void helper returns only from InstallSample, so the caller goes on after a
    // failed install.
    ASSERT_EQ(wizard.GetCurrentPage()->GetId().ToUTF8(), "onsuccess");
    ASSERT_TRUE(fs::exists(SampleMainPath() / "setup.state"));
}

bool SampleEntryExists()
{
    try {
        // A lookup that throws MException counts as no entry rather than as a failed test.
        return MFile::GetSoftwareInstallationPath("Tarnwick Sample").ToUTF8() == SampleMainPath().string();
    } catch (const MException&) {
        return false;
    }
}

std::string ShownText(const MContent& content) { return content.GetPlainText().ToUTF8(); }

SetupWindowTest::SetupWindowTest()
{
    tick.Start(25);
    MSetModalIdleHandler([this](MControl* window) {
        if (auto* box = dynamic_cast<MMessageDialogWindow*>(window)) {
            // A box whose modal result is already set has been answered, so it is neither recorded
            // nor clicked again.
            if (box->GetModalResult() != 0)
                return;
            const std::string text = ShownText(box->GetTextStatic()->GetContent());
            boxes.push_back(window->GetCaption().ToUTF8() + " | " + text);
            boxThreads.push_back(std::this_thread::get_id());
            const char* button = onBox ? onBox(box, text) : "Button0";
            // Addressed to this box: one that opens before the answer is taken does not take it.
            MQueueModalAnswer({MModalAnswer::Kind::Click, window->GetId(), MString(button), 0, MString()});
            return;
        }
        if (onWindow)
            onWindow(window);
    });
}

SetupWindowTest::~SetupWindowTest()
{
    MSetModalIdleHandler(nullptr);
    MClearModalAnswers();
    unsetenv("TARNWICK_WEB_SERVER");
}

std::vector<std::string> SetupWindowTest::RequestLines(LoopbackServer& server)
{
    std::vector<std::string> lines;
    // Cuts the request before its first "\r", or before its first "\n" when there is none: "GET
    // /index HTTP/1.0\r\nHost: …" gives "GET /index HTTP/1.0".
    for (const std::string& request : server.Requests())
        lines.push_back(request.substr(0, request.find('\r') == std::string::npos ? request.find('\n')
                                                                                   : request.find('\r')));
    return lines;
}

} // namespace test
