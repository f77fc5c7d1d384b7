// Storing a preset for a named owner on the X11 back-end (run under
// xvfb-run): the new-preset question shows exactly its golden image, XTest
// types the name into it and clicks OK, and the preset file holds the preset.
#include "controls/basic/MButton.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "foundation/app/MModule.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/Headless.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

#include "tests/support/X11TestSupport.h"
#include "tests/x11window/BuiltInStyleOnX11.h"

namespace pw = platform::window;

namespace {

const char* const Information = "Slow attack, long release";
constexpr int32_t PresetsShown = 4;

// Asks the owner to store a preset, as the preset window does, and appends it to the preset file when stored.
bool StoreNewPreset(test::NamedOwner& owner)
{
    const MString path = owner.manager.GetPresetFilePath();
    MXMLItem document;
    document.LoadFromFile(path);
    auto preset = std::make_unique<MXMLItem>("preset");
    preset->SetAttribute("info", Information);
    if (!owner.StorePreset(preset.get(), PresetsShown, nullptr, false))
        return false;
    document.AddChild(preset.release());
    document.SaveToFile(path, false, "utf-8");
    return true;
}

// Where the headless back-end puts the centre of the dialog's OK button.
MPoint HeadlessOkCentre()
{
    MPoint centre;
    test::BuiltInStyleScene scene;
    MSetModalIdleHandler([&](MControl* window) {
        const MButton* ok = static_cast<MEditTextDialog*>(window)->GetOkButton();
        centre = ok->GetOriginInWindow() + MPoint(ok->GetWidth() / 2, ok->GetHeight() / 2);
        pw::headless::RequestClose(MWindowSystemMSWindows::GetHandle(window));
    });
    MXMLItem preset("preset");
    preset.SetAttribute("info", Information);
    EXPECT_FALSE(MAskNewPresetName(&preset, PresetsShown, nullptr, false));
    MSetModalIdleHandler(nullptr);
    return centre;
}

TEST(NewPresetDialogX11, TypedNameAndOkStoreThePresetAndTheScreenShowsTheGolden)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    MBitmap golden;
    golden.LoadPNG(MString(TARNWICK_TEST_DATA "/presets/golden/new_preset_dialog_1.0.png"));
    ASSERT_GT(golden.GetWidth(), 0);
    const MPoint okCentre = HeadlessOkCentre();
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the new-preset dialog on X11", std::chrono::seconds(60));
    {
        test::x11::BuiltInStyleOnX11 scene;
        test::NamedOwner owner;
        owner.level = 7;
        test::WritePresetFile(owner.manager,
                              "<preset name=\"A\"/><preset name=\"B\"/><preset name=\"C\"/>"
                              "<preset name=\"D\"/>");
        std::atomic<int> mismatches {-1};
        std::promise<void> watching;
        // The dialog runs its modal loop on this thread; the other connection looks, types and clicks.
        std::thread user([&] {
            test::x11::Connection other;
            XTestFakeMotionEvent(other.display, -1, 0, 0, CurrentTime); // away from where the dialog opens
            XSync(other.display, False);
            const std::set<Window> before = test::x11::ViewableTopLevelWindows(other.display);
            watching.set_value();
            Window dialog = 0;
            for (int i = 0; i < 500 && !dialog; ++i) {
                for (Window window : test::x11::ViewableTopLevelWindows(other.display)) {
                    XWindowAttributes attributes {};
                    if (!before.count(window) && XGetWindowAttributes(other.display, window, &attributes)
                        && attributes.width == golden.GetWidth() && attributes.height == golden.GetHeight())
                        dialog = window;
                }
                if (!dialog)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!dialog)
                return;
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(other.display, dialog, other.Root(), 0, 0, &x, &y, &child);
            // Painted once shown; the edit's caret blinks, so a few looks cover both of its phases.
            for (int i = 0; i < 100 && mismatches != 0; ++i) {
                mismatches = other.CountMismatches(x, y, golden);
                if (mismatches != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            // Keys go to the window under the pointer (no window manager sets a focus); the proposed
            // name is selected, so typing replaces it.
            XTestFakeMotionEvent(other.display, -1, x + golden.GetWidth() / 2, y + 150, CurrentTime);
            for (KeySym symbol : {XK_l, XK_e, XK_a, XK_d}) {
                const KeyCode key = XKeysymToKeycode(other.display, symbol);
                XTestFakeKeyEvent(other.display, key, True, CurrentTime);
                XTestFakeKeyEvent(other.display, key, False, CurrentTime);
            }
            XSync(other.display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            XTestFakeMotionEvent(other.display, -1, x + okCentre.x, y + okCentre.y, CurrentTime);
            XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
            XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
            XSync(other.display, False);
        });
        watching.get_future().wait();
        const bool stored = StoreNewPreset(owner);
        user.join();
        EXPECT_EQ(mismatches, 0) << "the screen differs from the golden image";
        ASSERT_TRUE(stored);
        MXMLItem document;
        document.LoadFromFile(owner.manager.GetPresetFilePath());
        EXPECT_EQ(test::Tree(document),
                  "presets{preset(name=A) preset(name=B) preset(name=C) preset(name=D) "
                  "preset(info=Slow attack, long release level=7 name=lead)}");
    }
    pw::Shutdown();
}

} // namespace
