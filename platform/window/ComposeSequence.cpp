#include "platform/window/ComposeSequence.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace platform::window {

namespace {

struct Sequence {
    std::array<uint32_t, ComposeSequence::MaxKeys> keys; // 0 after the last
    const char* text;
};

const Sequence sequences[] = {
#include "platform/window/ComposeTable.inc"
};

bool KeysBefore(const Sequence& sequence, const std::array<uint32_t, ComposeSequence::MaxKeys>& keys)
{
    return sequence.keys < keys;
}

} // namespace

ComposeSequence::Step ComposeSequence::Press(unsigned long keysym, std::string& text)
{
    if (IsModifierKey(keysym))
        return Step::Pass;
    std::array<uint32_t, MaxKeys> keys = keys_;
    keys[length_] = uint32_t(keysym);
    const size_t length = length_ + 1;
    // The first sequence at or after the keys so far, the rest zero: it starts with them if any does.
    const auto* end = std::end(sequences);
    const auto* found = std::lower_bound(std::begin(sequences), end, keys, KeysBefore);
    // A key without a keysym goes on with no sequence (its 0 would match the end of a shorter one's keys).
    const bool continues = keysym != NoSymbol && found != end
        && std::equal(keys.begin(), keys.begin() + length, found->keys.begin());
    if (!continues) {
        const bool wasPending = length_ > 0;
        Reset();
        return wasPending ? Step::Cancelled : Step::Pass;
    }
    if (length == MaxKeys || found->keys[length] == 0) {
        text = found->text;
        Reset();
        return Step::Composed;
    }
    keys_ = keys;
    length_ = length;
    return Step::Pending;
}

} // namespace platform::window
