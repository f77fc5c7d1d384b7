#include "tests/setup/windows/WindowsTestSupport.h"

#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "setup/install/MInstallChoices.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MRegistration.h"
#include "setup/script/MPathMacros.h"
#include "ui/value/MContent.h"
#include "ui/window/MModalAnswers.h"

namespace test {

void InstallSample()
{
    fs::remove_all(SampleMainPath());
    const MString program = MString::FromUTF8((fs::path(TARNWICK_SAMPLE_BUILD) / "tarnwick-sample-setup").string());
    MSfx payload(program);
    MLargeResourceLibrary library;
    library.Open(payload);
    MPathMacros macros;
    MInstallChoices::ApplyDefaultChoices(library, macros);
    MRegistration::MInstallationContext context;
    context.Script = &library;
    context.Library = &library;
    context.ProgramPath = program;
    context.Macros = &macros;
    context.MainPath = MRegistration::PrepareDirectories(library, macros, nullptr);
    MInstallProcessor processor;
    MRegistration::PerformInstallation(context, processor, nullptr);
    ASSERT_TRUE(fs::exists(SampleMainPath() / "setup.state"));
}

bool SampleEntryExists()
{
    try {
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
            if (box->GetModalResult() != 0)
                return;
            const std::string text = ShownText(box->GetTextStatic()->GetContent());
            boxes.push_back(window->GetCaption().ToUTF8() + " | " + text);
            boxThreads.push_back(std::this_thread::get_id());
            const char* button = onBox ? onBox(box, text) : "Button0";
            MQueueModalAnswer({MModalAnswer::Kind::Click, MString(), MString(button), 0, MString()});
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
    for (const std::string& request : server.Requests())
        lines.push_back(request.substr(0, request.find('\r') == std::string::npos ? request.find('\n')
                                                                                   : request.find('\r')));
    return lines;
}

} // namespace test
