#pragma once

#include "foundation/core/MObject.h"
#include "foundation/core/MTaggedHolder.h"
#include "foundation/text/MString.h"

#include <cstdint>
#include <utility>

class MEventProcessor;

// Every parameter record starts with these two words. Handlers receive the
// record by pointer; posting copies it into the event's queue.
struct MEventParams {
    // The processor the notification was posted through; null when fired directly.
    MEventProcessor* processor = nullptr;
    // The object that raised the event.
    MObject* sender = nullptr;

    MEventParams() = default;
    explicit MEventParams(MObject* sender) : sender(sender) {}
};

struct MOnNotifyParams : MEventParams {
    using MEventParams::MEventParams;
};

// The finished notification of a worker thread.
struct MOnThreadNotifyParams : MEventParams {
    using MEventParams::MEventParams;
};

template <typename Item>
struct MOnItemParams : MEventParams {
    Item item {};

    MOnItemParams() = default;
    MOnItemParams(MObject* sender, Item item) : MEventParams(sender), item(item) {}
};

// A click at a point in window client coordinates.
struct MOnClickParams : MEventParams {
    int32_t x = 0;
    int32_t y = 0;

    MOnClickParams() = default;
    MOnClickParams(MObject* sender, int32_t x, int32_t y) : MEventParams(sender), x(x), y(y) {}
};

// A choice in a menu: the menu control and its chosen entry (or, without a menu, the clicked item).
struct MOnMenuParams : MEventParams {
    MObject* menu = nullptr;
    MObject* item = nullptr;

    MOnMenuParams() = default;
    MOnMenuParams(MObject* sender, MObject* menu, MObject* item) : MEventParams(sender), menu(menu), item(item)
    {
    }
};

struct MOnStringParams : MEventParams {
    MString text;

    MOnStringParams() = default;
    MOnStringParams(MObject* sender, const MString& text) : MEventParams(sender), text(text) {}
};

// A key event offered to keyboard shortcuts. Before a matching handler is
// called, the handler's user value is placed in userValue.
struct MOnKeyboardShortcutParams : MEventParams {
    int32_t keyCode = 0;
    uint8_t modifiers = 0;
    int32_t x = 0; // window client coordinates
    int32_t y = 0;
    uint8_t preview = 0; // 1 in the preview phase, 0 in the normal phase
    MTaggedHolder userValue;

    MOnKeyboardShortcutParams() = default;
    MOnKeyboardShortcutParams(MObject* sender, uint8_t preview, int32_t x, int32_t y, uint8_t modifiers,
                              int32_t keyCode)
        : MEventParams(sender),
          keyCode(keyCode),
          modifiers(modifiers),
          x(x),
          y(y),
          preview(preview)
    {
    }
    // A copy borrows the user value: an owned object keeps its one owner.
    MOnKeyboardShortcutParams(const MOnKeyboardShortcutParams& other)
        : MEventParams(other),
          keyCode(other.keyCode),
          modifiers(other.modifiers),
          x(other.x),
          y(other.y),
          preview(other.preview),
          userValue(Borrow(other.userValue))
    {
    }
    MOnKeyboardShortcutParams& operator=(const MOnKeyboardShortcutParams& other)
    {
        MOnKeyboardShortcutParams copy(other);
        return *this = std::move(copy);
    }
    MOnKeyboardShortcutParams(MOnKeyboardShortcutParams&&) = default;
    MOnKeyboardShortcutParams& operator=(MOnKeyboardShortcutParams&&) = default;

private:
    static MTaggedHolder Borrow(const MTaggedHolder& holder)
    {
        return holder.GetKind() == MTaggedHolder::KindEmpty ? MTaggedHolder()
                                                            : MTaggedHolder::Plain(holder.GetValue());
    }
};
