#pragma once

#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/ui/FlatStyle.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"
#include "ui/window/MWindowsModule.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace test {

namespace pw = platform::window;

// A control that logs the events it handles ("id:kind") and answers as told.
class EventLogControl : public MControl {
public:
    EventLogControl(MControl* parent, const char* id, std::vector<std::string>* log)
        : MControl(parent, MString(id)),
          log_(log)
    {
    }
    int32_t answer = 1;
    std::vector<MString> dropped;
    std::vector<MPoint> positions; // of the logged events
    std::vector<uint8_t> modifiers;
    bool acceptDrop = true;

    int32_t OnSystemEvent(const MSystemEvent& event) override
    {
        if (log_ && event.kind != MSystemEvent::MouseEnter && event.kind != MSystemEvent::MouseLeave)
        {
            log_->push_back(GetId().ToUTF8() + ":" + std::to_string(event.kind));
            positions.push_back(event.position);
            modifiers.push_back(event.modifiers.bits);
        }
        MControl::OnSystemEvent(event);
        return answer;
    }
    bool AcceptFiles(const std::vector<MString>& files) override
    {
        dropped = files;
        return acceptDrop;
    }

private:
    std::vector<std::string>* log_;
};

// Holds the GUI lock on a thread of its own until released.
class GuiLockHolder {
public:
    GuiLockHolder()
        : thread_([this] {
              MLocker locker(&MGetGuiLock());
              held_.set_value();
              release_.get_future().wait();
          })
    {
        held_.get_future().wait();
    }
    ~GuiLockHolder() { Release(); }
    void Release()
    {
        if (!thread_.joinable())
            return;
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> held_, release_;
    std::thread thread_;
};

// The headless window layer with a window manager on the layer's window
// system and the flat style, OpenGL off unless a test turns it on.
class NativeWindowTest : public testing::Test {
protected:
    NativeWindowTest()
    {
        EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows = std::make_unique<MWindows>();
        windows->CreateWindowSystem();
        windows->SetStyle(std::make_unique<FlatStyle>());
        MWindows::SetGlobal(windows.get());
        system = static_cast<MWindowSystemMSWindows*>(windows->GetWindowSystem());
    }
    ~NativeWindowTest() override
    {
        windows.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
        pw::Shutdown();
    }

    // A window with a native window of the size, without a state file, not yet shown.
    template <typename Window = MControl, typename... Extra>
    static std::unique_ptr<Window> MakeWindow(const char* id, MPoint size, MPoint position, Extra... extra)
    {
        auto window = std::make_unique<Window>(nullptr, id, extra...);
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetAutoDetectMinimalSize(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString(id), true, position, size);
        return window;
    }

    // A child at a fixed rectangle outside any layout, logging into the log.
    static EventLogControl* AddChild(MControl* parent, const char* id, MPoint position, MPoint size,
                                     std::vector<std::string>* log)
    {
        auto* control = new EventLogControl(parent, id, log);
        control->SetOverlayControl(true);
        control->SetPosition(position);
        control->SetFlag(MControl::FlagGrowToMinimal, false);
        control->SetAutoDetectMinimalSize(false);
        control->SetSize(size);
        return control;
    }

    static pw::WindowHandle Handle(MControl* window) { return MWindowSystemMSWindows::GetHandle(window); }

    // Dispatches everything queued (paints and timers included) until nothing is left.
    void Pump()
    {
        while (system->ProcessPendingMessages(0) > 0) {
        }
    }

    std::unique_ptr<MWindows> windows;
    MWindowSystemMSWindows* system = nullptr;
};

} // namespace test
