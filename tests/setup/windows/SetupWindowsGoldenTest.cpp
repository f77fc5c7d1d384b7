// The uninstaller, the update manager with both lists, its package page and
// its processing page (captured while the processing thread waits for the
// offer's information box) as the built-in style paints them, against the
// committed golden images.
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "platform/window/Headless.h"
#include "setup/uninstall/MUninstallWindow.h"
#include "setup/update/MUpdateInstallerWindow.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/windows/SetupWindowsGoldenScene.h"
#include "tests/setup/windows/WindowsTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MTimer.h"
#include "ui/window/MWindowSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace test;

// An installation's "setup.state" current in the sandbox; each modal window
// idle is handed to onIdle, which may capture it under a name.
class SetupWindowsGolden : public testing::Test {
protected:
    SetupWindowsGolden()
    {
        main = SandboxRoot() / "golden" / "Main";
        fs::remove_all(main);
        fs::create_directories(main);
        fs::create_directories(UserData());
        WriteBytes(main / "setup.state", GoldenSceneState(main.string()));
        fs::current_path(main);
        tick.Start(25);
        MSetModalIdleHandler([this](MControl* window) { onIdle(window); });
    }
    ~SetupWindowsGolden() override
    {
        MSetModalIdleHandler(nullptr);
        MClearModalAnswers();
        tick.Stop();
        fs::current_path(SandboxRoot());
    }

    void Capture(const char* name, MControl* window)
    {
        scene.Windows().OnTimer();
        scene.Pump();
        shots.emplace(name, BuiltInStyleScene::Presented(window));
    }
    static void End(MControl* window) { MWindows::Get()->GetWindowSystem()->EndModalLoop(window, 2); }
    static void Answer(const char* control)
    {
        MQueueModalAnswer(MModalAnswer {MModalAnswer::Kind::Click, MString(), MString(control), 0, MString()});
    }
    void ExpectGoldens()
    {
        for (const auto& [name, image] : shots)
            EXPECT_TRUE(MatchesGolden(image, ("setup/golden/" + name + ".png").c_str())) << name;
    }

    BuiltInStyleScene scene;
    struct Tick : MTimer {
        void OnTimer() override { MEventProcessor::GetGlobal()->ProcessEvents(); }
    } tick;
    fs::path main;
    std::function<void(MControl*)> onIdle;
    std::map<std::string, MBitmap> shots;
};

TEST_F(SetupWindowsGolden, TheUninstaller)
{
    onIdle = [this](MControl* window) {
        Capture("uninstaller", window);
        End(window);
    };
    MUninstallWindow::Run();
    ExpectGoldens();
}

// The closing box naming what stayed, on a small screen: the box is narrow,
// so its bold first line wraps, and it stays in words, not letters.
TEST_F(SetupWindowsGolden, ThePartialUninstallBoxOnASmallScreen)
{
    namespace headless = platform::window::headless;
    headless::SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 600}, true}});
    onIdle = [this](MControl* window) {
        Capture("uninstall_partial", window);
        End(window);
    };
    MStringList undeleted;
    undeleted.Add(MString("/opt/Tarnwick Sample/doc/readme.md"));
    undeleted.Add(MString("/opt/Tarnwick Sample <1>"));
    MMessageDialogWindow::ShowInformation(MContent::FromSTML(MUninstallWindow::GetPartialText(undeleted), 0),
                                          nullptr);
    headless::SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}});
    ExpectGoldens();
}

TEST_F(SetupWindowsGolden, TheUpdateManagerWithBothLists)
{
    const std::string index = GoldenSceneIndex();
    LoopbackServer server({Reply(HttpOk(index)), Reply(HttpOk(Signature(index)))});
    setenv("TARNWICK_WEB_SERVER", ("127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
    MUpdateInstallerWindow window(nullptr);
    window.GetClient().SetUpdatePublicKey(UpdateKeyText(".pub"));
    window.Show();
    window.LoadUpdateIndex();
    unsetenv("TARNWICK_WEB_SERVER");
    window.GetPackagesListBox()->SetItemCheck(1, 1);
    // The click that ticks it gives the list the focus.
    window.GetPackagesListBox()->SetFocus();
    onIdle = [this](MControl* shown) {
        Capture("update_manager", shown);
        End(shown);
    };
    window.ShowModal(MControl::OwnerKeep);
    ExpectGoldens();
}

TEST_F(SetupWindowsGolden, ThePackagePageAndTheProcessingPageWhileTheThreadWaits)
{
    const std::string package = ReadBytes(PackageFile);
    MMemoryStream data(package.data(), int32_t(package.size()));
    MXMLItem offer;
    offer.SetName("updateinformation");
    offer.SetAttribute("name", "Extra presets");
    offer.SetAttribute("package", "1");
    offer.SetAttribute("time", "2026-12-12 08:00:00");
    offer.SetAttribute("showinfo", "<b>Extra presets</b> are installed.");
    offer.SetText("Twenty more presets for the sample.");
    MUpdateInstallerWindow* updateWindow = nullptr;
    onIdle = [&](MControl* window) {
        if (auto* update = dynamic_cast<MUpdateInstallerWindow*>(window); update && !updateWindow) {
            updateWindow = update;
            Capture("update_package", window);
            Answer("Process");
        } else if (auto* box = dynamic_cast<MMessageDialogWindow*>(window)) {
            // The first box is the offer's, opened for the waiting thread.
            if (!shots.contains("update_processing"))
                Capture("update_processing", updateWindow);
            Answer("Button0");
            (void)box;
        }
    };
    MUpdateInstallerWindow::RunUpdateInstallerForPackage(offer, data);
    EXPECT_EQ(shots.size(), 2u);
    ExpectGoldens();
}

} // namespace
