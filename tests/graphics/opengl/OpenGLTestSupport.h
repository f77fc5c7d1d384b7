#pragma once

#include "graphics/opengl/MDrawerOpenGL.h"
#include "platform/window/WindowSystem.h"
#include "tests/graphics/opengl/FakeGL.h"

#include <gtest/gtest.h>

inline const MColor red(255, 0, 0, 255);

// A drawer on the fake OpenGL, with the process-wide state put back after
// each case.
class FakeGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakegl::Get() = fakegl::State();
        platform::opengl::SetGLBackend(&backend);
        MDrawerOpenGL::SetExactTextureSizes(true);
        window = platform::window::CreateBackgroundWindow();
    }
    void TearDown() override
    {
        drawer.Release();
        MDrawerOpenGLReleaseShared();
        platform::window::DestroyWindow(window);
        MDrawerOpenGL::SetExactTextureSizes(true);
        platform::opengl::SetGLBackend(nullptr);
    }
    // An initialised, prepared drawer inside a frame of the size; the log starts empty.
    void StartFrame(int32_t width, int32_t height)
    {
        ASSERT_TRUE(drawer.Initialize(window)) << drawer.GetLastError().ToUTF8();
        drawer.PrepareWindow();
        drawer.BeginPaint(MPoint(width, height));
        fakegl::Get().calls.clear();
    }
    std::vector<const fakegl::Call*> Calls(const std::string& name) { return fakegl::Get().Find(name); }
    int Count(const std::string& name) { return fakegl::Get().Count(name); }

    fakegl::Backend backend;
    MDrawerOpenGL drawer;
    platform::window::WindowHandle window = nullptr;
};
