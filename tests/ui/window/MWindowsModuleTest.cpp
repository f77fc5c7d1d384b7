/*
 * Tests MWindowsModule, which runs the GUI tick, answers the named style services and creates or
 * replaces the global window manager. A tick (OnTimer) fires TimerEvent, delivers posted
 * notifications and then flushes pending invalidations to native windows. The tick is skipped
 * while the GUI lock is held, and a standard exception from a handler is written to stderr and
 * dropped. Module records the style calls that the services reach, and Listener logs its handlers
 * into a vector the test owns. Tests that replace the global manager set the fixture's manager
 * back before they end, so later tests still find it.
 */
#include "ui/window/MWindowsModule.h"

#include "foundation/app/MDynamicLibrary.h"
#include "foundation/events/MEventParams.h"
#include "graphics/font/MFontEngine.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "tests/ui/window/NativeWindowTestSupport.h"
#include "ui/control/MControlInvalidator.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace test;
using testing::ElementsAre;

// Overrides both style hooks so the services test can see which of them were reached; CreateStyle
// returns no style.
class Module : public MWindowsModule {
public:
    MStyle* CreateStyle(const char* name) override
    {
        calls.push_back(std::string("create ") + name);
        return nullptr;
    }
    void RegisterStyle(bool on) override { calls.push_back(on ? "register on" : "register off"); }
    std::vector<std::string> calls;
};

// Logs the timer event and a posted notification.
struct Listener : MEventTarget {
    // Both handlers answer true and append to log, which must be set before any event fires.
    bool Timer(MOnNotifyParams*)
    {
        log->push_back("timer");
        return true;
    }
    bool Notified(MOnNotifyParams*)
    {
        log->push_back("notification");
        return true;
    }
    std::vector<std::string>* log;
};

// An invalidator that logs when the tick processes it.
class LoggingInvalidator : public MControlInvalidator {
public:
    // Keeps the log pointer it is given without owning the vector.
    explicit LoggingInvalidator(std::vector<std::string>* log) : log_(log) {}
    std::vector<std::string>* log_;
};

class MWindowsModuleTest : public NativeWindowTest {};

TEST_F(MWindowsModuleTest, TickFiresTheTimerDeliversNotificationsThenFlushesWindows)
{
    std::vector<std::string> log;
    Module module;
    Listener listener;
    listener.log = &log;
    module.TimerEvent.AddHandler(&listener, &Listener::Timer);
    MEvent<MOnNotifyParams> notification;
    notification.AddHandler(&listener, &Listener::Notified);

    auto window = MakeWindow("w", MPoint(100, 100), MPoint());
    window->Show();
    Pump();
    // The invalidator's rectangle reaches the native window only when the tick flushes it.
    MControlInvalidator invalidator;
    invalidator.SetControl(window.get());
    invalidator.AddRect(MRect(10, 10, 19, 19));
    // Two notifications are posted to the global processor, and both are delivered within the one
    // tick.
    notification.Post(MEventProcessor::GetGlobal(), MOnNotifyParams());
    notification.Post(MEventProcessor::GetGlobal(), MOnNotifyParams());

    pw::Rect update;
    // No update region exists before the tick, so the region found afterwards comes from the
    // flush.
    EXPECT_FALSE(pw::GetUpdateRect(Handle(window.get()), update));
    module.OnTimer();
    EXPECT_THAT(log, ElementsAre("timer", "notification", "notification"));
    // The invalidator's rectangle reached the native window in the same tick.
    ASSERT_TRUE(pw::GetUpdateRect(Handle(window.get()), update));
    EXPECT_TRUE(update.Contains({10, 10}));
    invalidator.SetControl(nullptr);
}

TEST_F(MWindowsModuleTest, TickIsSkippedWhileTheGuiLockIsHeldElsewhere)
{
    std::vector<std::string> log;
    Module module;
    Listener listener;
    listener.log = &log;
    module.TimerEvent.AddHandler(&listener, &Listener::Timer);
    // The holder takes the GUI lock, so the tick must return without firing TimerEvent.
    GuiLockHolder holder;
    EXPECT_NO_THROW(module.OnTimer());
    EXPECT_TRUE(log.empty());
    holder.Release();
    module.OnTimer();
    EXPECT_THAT(log, ElementsAre("timer"));
}

// A standard exception of a posted handler is written once and dropped: the
// tick runs its other steps, and a modal loop that delivers notifications goes
// on until the next notification ends it.
TEST_F(MWindowsModuleTest, AStandardExceptionOfAPostedHandlerIsDroppedAndTheLoopRuns)
{
    Module module;
    auto window = MakeWindow("w", MPoint(100, 100), MPoint());
    window->Show();
    Pump();
    struct Handlers : MEventTarget {
        // Fail throws a standard exception; End stops the window's modal loop with the result 1.
        bool Fail(MOnNotifyParams*) { throw std::out_of_range("row 7 of 3"); }
        bool End(MOnNotifyParams*)
        {
            system->EndModalLoop(window, 1);
            return true;
        }
        MWindowSystemMSWindows* system = nullptr;
        MControl* window = nullptr;
    } handlers;
    handlers.system = system;
    handlers.window = window.get();
    MEvent<MOnNotifyParams> failing, ending;
    failing.AddHandler(&handlers, &Handlers::Fail);
    ending.AddHandler(&handlers, &Handlers::End);
    // Stderr is captured from here on, so the final check sees everything both failures wrote.
    testing::internal::CaptureStderr();

    MControlInvalidator invalidator;
    invalidator.SetControl(window.get());
    invalidator.AddRect(MRect(10, 10, 19, 19));
    failing.Post(MEventProcessor::GetGlobal(), MOnNotifyParams());
    EXPECT_NO_THROW(module.OnTimer());
    pw::Rect update;
    EXPECT_TRUE(pw::GetUpdateRect(Handle(window.get()), update)) << "the repaint step ran after the failure";
    invalidator.SetControl(nullptr);

    // Starting the module's timer lets ticks run inside the modal loop. Fail is delivered before
    // End, so the loop has to survive the exception and end only when End runs.
    module.Start(Module::TickMilliseconds);
    failing.Post(MEventProcessor::GetGlobal(), MOnNotifyParams());
    ending.Post(MEventProcessor::GetGlobal(), MOnNotifyParams());
    EXPECT_NO_THROW(system->RunModalLoop(window.get()));
    EXPECT_EQ(window->GetModalResult(), 1) << "the loop ran until the last notification ended it";
    module.Stop();
    // Fail was posted twice, yet stderr holds just one line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GUI tick: row 7 of 3\n") << "written once";
}

TEST_F(MWindowsModuleTest, DeleteGlobalDestroysTheCurrentWindowManager)
{
    struct Counted : MWindows {
        // Counts destructions, so the test sees DeleteGlobal destroy the manager exactly once.
        ~Counted() override { ++*destroyed; }
        int* destroyed = nullptr;
    };
    MWindows::SetGlobal(nullptr);
    MWindows::DeleteGlobal(); // none: nothing happens
    EXPECT_EQ(MWindows::Get(), nullptr);
    int destroyed = 0;
    auto* counted = new Counted;
    counted->destroyed = &destroyed;
    MWindows::SetGlobal(counted);
    MWindows::DeleteGlobal();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(MWindows::Get(), nullptr);
    // The fixture's manager becomes the global again for the tests that follow.
    MWindows::SetGlobal(windows.get());
}

TEST_F(MWindowsModuleTest, ServicesByName)
{
    Module module;
    module.Initialize();
    EXPECT_TRUE(module.IsRunning());
    MWindowsServiceRecord record;
    // words[0] carries the service argument. It holds the style name for MWindowsCreateStyle and
    // an on flag for MWindowsRegisterStyle, where non-zero means on and 0 means off. For
    // MWindowsConfiguration it holds a manager pointer.
    record.words[0] = reinterpret_cast<intptr_t>("Textured");
    EXPECT_EQ(module.CallService("MWindowsCreateStyle", reinterpret_cast<intptr_t>(&record)), 0);
    EXPECT_EQ(module.CallService("MWindowsRegisterStyle", reinterpret_cast<intptr_t>(&record)), 0);
    record.words[0] = 0;
    module.CallService("MWindowsRegisterStyle", reinterpret_cast<intptr_t>(&record));
    EXPECT_THAT(module.calls, ElementsAre("create Textured", "register on", "register off"));

    MWindows other;
    record.words[0] = reinterpret_cast<intptr_t>(&other);
    // MWindowsConfiguration installs the given manager as the global. The fixture's manager is set
    // back before the local other is destroyed at the end of the scope.
    EXPECT_EQ(module.CallService("MWindowsConfiguration", reinterpret_cast<intptr_t>(&record)), 0);
    EXPECT_EQ(MWindows::Get(), &other);
    MWindows::SetGlobal(windows.get());
    module.Stop();
}

TEST_F(MWindowsModuleTest, LoadedLibraryGetsTheWindowManagerAndThreeEmptyHolders)
{
    using WindowsProbe = void (*)(intptr_t*, int*);
    Module module;
    MSetGlobalModule(&module);
    // Reset clears the global module on every exit, including an ASSERT that returns early.
    struct Reset {
        ~Reset() { MSetGlobalModule(nullptr); }
    } reset;
    // The words start as 1, so the probe's zeroing of the three holders is visible.
    intptr_t words[4] = {1, 1, 1, 1};
    int calls = 0;

    // Without a window manager there is nothing to hand over.
    MWindows::SetGlobal(nullptr);
    MDynamicLibrary library;
    library.Load(TARNWICK_TEST_PLUGIN);
    ASSERT_NE(library.GetLibraryModule(), nullptr);
    const auto probe = reinterpret_cast<WindowsProbe>(library.GetSymbol("TestPluginWindowsRecord"));
    ASSERT_NE(probe, nullptr);
    // With no window manager, the probe leaves calls at 0.
    probe(words, &calls);
    const int before = calls;
    EXPECT_EQ(before, 0);

    MWindows::SetGlobal(windows.get());
    // DLLLoaded hands the library the current manager. The probe then counts one more call and
    // sees the manager followed by three zero holders.
    module.DLLLoaded(library);
    probe(words, &calls);
    EXPECT_EQ(calls, before + 1);
    EXPECT_THAT(words, ElementsAre(reinterpret_cast<intptr_t>(windows.get()), 0, 0, 0));
}

TEST_F(MWindowsModuleTest, CreateWindowsOnceAndDestroyOnlyWhatItCreated)
{
    // The window manager loads its style from the styles folder.
    const std::filesystem::path styles(MModule::GetDataPath_Global(MString("RErodevudAzuvuv")).ToUTF8());
    // A complete style is placed in the module's data folder under the name Minimalistic.mstyle,
    // so CreateWindows can load it.
    std::filesystem::copy_file(CompleteStyleFile(), styles / "Minimalistic.mstyle",
                               std::filesystem::copy_options::overwrite_existing);
    MInitFontEngine();
    MWindows::SetGlobal(nullptr);
    {
        Module module;
        module.DestroyWindows(); // nothing created: nothing happens
        module.CreateWindows();
        MWindows* created = MWindows::Get();
        ASSERT_NE(created, nullptr);
        EXPECT_NE(dynamic_cast<MWindowSystemMSWindows*>(created->GetWindowSystem()), nullptr);
        // A second CreateWindows keeps the first manager.
        module.CreateWindows();
        EXPECT_EQ(MWindows::Get(), created);
    }
    // The module's destructor destroyed the manager it created, leaving no global.
    EXPECT_EQ(MWindows::Get(), nullptr);
    MWindows::SetGlobal(windows.get());
    std::filesystem::remove_all(styles);
}

} // namespace
