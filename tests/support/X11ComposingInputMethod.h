#pragma once

// An input method server that still holds a text being composed (a preedit)
// when the X11 layer resets a window's input context, which is what the
// layer's reset then answers. The X library's own input method, the one that
// opens on a test machine, never holds one.

#include "platform/window/X11Backend.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace test::x11 {

class ComposingInputMethod {
public:
    ComposingInputMethod() : previous_(std::exchange(platform::window::x11::ResetInputContext, &Reset)) {}
    ~ComposingInputMethod()
    {
        platform::window::x11::ResetInputContext = previous_;
        Held().clear();
    }
    ComposingInputMethod(const ComposingInputMethod&) = delete;
    ComposingInputMethod& operator=(const ComposingInputMethod&) = delete;

    // The next reset answers the text (UTF-8), once.
    void Hold(const std::string& text) { Held() = text; }

private:
    static std::string& Held()
    {
        static std::string text;
        return text;
    }
    static char* Reset(XIC context)
    {
        // The input method that did open is reset as well.
        if (char* own = Xutf8ResetIC(context))
            XFree(own);
        if (Held().empty())
            return nullptr;
        // Freed with XFree, which is free.
        auto* text = static_cast<char*>(std::malloc(Held().size() + 1));
        std::memcpy(text, Held().c_str(), Held().size() + 1);
        Held().clear();
        return text;
    }

    char* (*previous_)(XIC);
};

} // namespace test::x11
