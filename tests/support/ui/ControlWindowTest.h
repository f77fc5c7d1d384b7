#pragma once

#include "foundation/text/MString.h"
#include "platform/window/Headless.h"
#include "tests/support/ui/RecordingStyle.h"
#include "ui/control/MControl.h"
#include "ui/value/MGuiNames.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A control that logs the input it gets as its own ("id:kind", keys
// "id:kind:key") and answers as told.
class InputLogControl : public MControl {
public:
    InputLogControl(MControl* parent, const char* id, std::vector<std::string>* log);
    int32_t OnSystemEvent(const MSystemEvent& event) override;

    int32_t answer = 0;

private:
    std::vector<std::string>* log_;
};

// The translated form of a text while the test dictionary is installed.
std::string Translated(const std::string& text);

// Answers for the next modal runs, addressed to a window id ("" for the next
// modal window whatever its id): a click on a named control, a key pressed and
// released, a text typed into a named control, or the run ended with a value.
void AnswerClick(const char* window, const char* control);
void AnswerKey(const char* window, int32_t virtualKey);
void AnswerType(const char* window, const char* control, const char* text);
void AnswerEnd(const char* window, MModalValue value);

// The standard controls' window fixture: the headless window layer on its
// virtual clock under a window manager with the recording style, and a test
// dictionary through which translated texts read "[text]". Input goes in
// either through the control tree's routing (MControl::DispatchSystemEvent,
// positions in control coordinates) or end to end through the headless layer.
// Posted notifications wait until Deliver().
class ControlWindowTest : public testing::Test {
public:
    ControlWindowTest();
    ~ControlWindowTest() override;

    // A window with a native window of the size, without a state file, not yet shown.
    template <typename Window = MControl, typename... Extra>
    static std::unique_ptr<Window> MakeWindow(const char* id, MPoint size, Extra... extra)
    {
        auto window = std::make_unique<Window>(nullptr, MString(id), extra...);
        PrepareWindow(window.get(), id, size);
        return window;
    }
    static void PrepareWindow(MControl* window, const char* id, MPoint size);
    // Shows the window, lays it out and handles what that queued.
    void ShowWindow(MControl* window);

    // Through the tree's routing, at a point of the control (its centre when not given).
    int32_t Press(MControl* control, std::optional<MPoint> point = std::nullopt);
    int32_t Release(MControl* control, std::optional<MPoint> point = std::nullopt);
    int32_t Move(MControl* control, std::optional<MPoint> point = std::nullopt);
    void Click(MControl* control, std::optional<MPoint> point = std::nullopt);
    // Keys go to the window of the control, at the control's centre.
    int32_t KeyDown(MControl* control, int32_t virtualKey);
    int32_t KeyUp(MControl* control, int32_t virtualKey);
    static MSystemEvent EventAt(int32_t kind, MControl* control, std::optional<MPoint> point);

    // End to end through the headless layer's input; the messages are handled before these return.
    void NativeMove(MControl* control, std::optional<MPoint> point = std::nullopt);
    void NativePress(MControl* control, std::optional<MPoint> point = std::nullopt);
    void NativeRelease(MControl* control, std::optional<MPoint> point = std::nullopt);
    void NativeClick(MControl* control, std::optional<MPoint> point = std::nullopt);
    void NativeKey(MControl* window, int32_t virtualKey);
    static MPoint ScreenPoint(MControl* control, std::optional<MPoint> point);

    // Paints the control (background, then content) through a drawer that
    // asks the control's style, into the shared recording drawer; its log.
    static std::vector<std::string> PaintRecorded(MControl* control);

    // Delivers every posted notification (click and notify events), later posts included.
    void Deliver();
    // Handles every queued native message (paints and due timers included).
    void Pump();
    // Runs the message loop while the virtual clock moves on by the time; timers fire on the way.
    void RunFor(uint64_t milliseconds);
    static uint64_t Now();

    std::unique_ptr<MWindows> windows;
    MWindowSystemMSWindows* system = nullptr;
    RecordingStyle* style = nullptr;
};

} // namespace test
