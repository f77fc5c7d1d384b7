// The screen and its monitors.
#include "platform/Clock.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

using namespace core;

// Screen and monitors.

MonitorInfo GetPrimaryMonitor()
{
    auto lock = Lock();
    const std::vector<MonitorInfo> monitors
        = WithNativeLocked([&](Backend& native) { return native.Monitors(); });
    for (const MonitorInfo& monitor : monitors)
        if (monitor.primary)
            return monitor;
    // Without a primary flag the first monitor is used; with no monitors a default MonitorInfo.
    return monitors.empty() ? MonitorInfo {} : monitors.front();
}

MonitorInfo GetMonitorNearest(Point screen)
{
    auto lock = Lock();
    const std::vector<MonitorInfo> monitors
        = WithNativeLocked([&](Backend& native) { return native.Monitors(); });
    const MonitorInfo* nearest = nullptr;
    int64_t best = INT64_MAX;
    for (const MonitorInfo& monitor : monitors) {
        const Rect& r = monitor.monitor;
        const int64_t x = screen.x, y = screen.y;
        // The distance from the point to the monitor, with right and bottom exclusive: x 1920
        // against a right edge of 1920 gives dx 1, and a point inside gives 0.
        const int64_t dx = x < r.left ? r.left - x : x >= r.right ? x - r.right + 1 : 0;
        const int64_t dy = y < r.top ? r.top - y : y >= r.bottom ? y - r.bottom + 1 : 0;
        // Squared in 64 bits so it cannot overflow; the strict comparison below lets the first
        // monitor win ties.
        const int64_t distance = dx * dx + dy * dy;
        if (distance < best)
            best = distance, nearest = &monitor;
    }
    return nearest ? *nearest : MonitorInfo {};
}

Rect GetScreenRect()
{
    auto lock = Lock();
    Rect all;
    for (const MonitorInfo& monitor : WithNativeLocked([&](Backend& native) { return native.Monitors(); }))
        all = Union(all, monitor.monitor);
    return all;
}

} // namespace platform::window
