#pragma once

#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

namespace pw = platform::window;

// Every message a recording window receives, as "name:message" (named ids) or
// "name:0x..." , in the order the procedure saw them.
struct MessageLog {
    static std::vector<std::string>& Entries()
    {
        static std::vector<std::string> entries;
        return entries;
    }
    static std::vector<pw::Message>& Raw()
    {
        static std::vector<pw::Message> raw;
        return raw;
    }
    static void Clear()
    {
        Entries().clear();
        Raw().clear();
    }
};

std::string MessageName(uint32_t message);

// A headless window system for one test, with two classes of recording
// windows: "Recorder" (double clicks) and "Plain" (none). A recording window
// paints through BeginPaint unless its user data is 1, when it leaves WM_PAINT
// to the default procedure.
class HeadlessWindows : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A shown window at the screen rectangle, named in the log; the log is cleared afterwards.
    pw::WindowHandle MakeWindow(const std::string& name, pw::Rect rect,
                                const std::string& className = "Recorder");
    // Dispatches every message that is ready now.
    void PumpReady();
    std::vector<std::string> TakeLog();
};

} // namespace test
