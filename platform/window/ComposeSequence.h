#pragma once

// Dead keys and the Compose key where no input method opens: the key presses
// of a sequence are gathered as the X library's input method gathers them,
// with the sequences of its en_US.UTF-8 compose table that start with a dead
// key or Compose.

#include <array>
#include <cstdint>
#include <string>

namespace platform::window {

class ComposeSequence {
public:
    enum class Step {
        // The key is not part of a sequence (a modifier key never is): it types as usual.
        Pass,
        // The key started or went on with a sequence: it types nothing yet.
        Pending,
        // The key completed a sequence: it types the sequence's text.
        Composed,
        // No sequence goes on with the key: the sequence and the key type nothing.
        Cancelled
    };

    // Takes the keysym of a key press. Modifier keys pass without touching a
    // sequence, so Shift or AltGr can be held for its next key; a key without
    // a keysym goes on with none, so it ends one. Sets text for a completed sequence.
    Step Press(unsigned long keysym, std::string& text);
    bool Pending() const { return length_ > 0; }
    // Drops a sequence begun: the next key types as usual (the focus moved).
    void Reset() { length_ = 0; }

    static constexpr size_t MaxKeys = 5;

private:
    std::array<uint32_t, MaxKeys> keys_ {};
    size_t length_ = 0;
};

} // namespace platform::window
