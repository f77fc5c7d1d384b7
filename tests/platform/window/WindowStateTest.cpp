/*
 * Checks the window state kept by the headless backend: presented pixels, alpha shape masks and
 * pointer hit testing, titles and the window under a point, monitor layout, cursors, cursor pixel
 * thresholding, and the clipboard with registered formats. Each test sets state through the pw
 * API, reads it back through headless inspection calls or the matching getter, and checks that
 * refused inputs leave the state unchanged.
 */
#include "tests/platform/window/WindowTestSupport.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace test {

namespace {

namespace headless = pw::headless;

class WindowState : public HeadlessWindows {};

TEST_F(WindowState, PresentedPixelsReadBackExactly)
{
    pw::WindowHandle w = MakeWindow("W", {0, 0, 4, 3});
    // A back buffer wider than the window, with a padded stride.
    constexpr int32_t width = 6, height = 3, stride = 8 * 4;
    // Each row holds 8 pixels, so the stride is 32 bytes while only 6 pixels per row are filled.
    std::vector<uint32_t> pixels(8 * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y * 8 + x)] = 0xFF000000u | uint32_t(y << 16) | uint32_t(x << 8) | 0x5A;
    // The part reaches past the 4 by 3 window; clipped, it covers x 1 to 3 and y 1 to 2, and the
    // pixels outside it read back as 0.
    const pw::Rect part {1, 1, 10, 3};
    ASSERT_TRUE(pw::Present(w, pixels.data(), width, height, stride, part));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t expected = (x >= 1 && y >= 1) ? pixels[size_t(y * 8 + x)] : 0u;
            EXPECT_EQ(headless::GetPresentedPixel(w, {x, y}), expected) << x << "," << y;
        }
    // A 4-byte stride is shorter than the 24 bytes of a 6-pixel row, so Present refuses it.
    EXPECT_FALSE(pw::Present(w, pixels.data(), width, height, 4, part)) << "a stride shorter than a row";
}

TEST_F(WindowState, ShapeCutsPixelsBelowOneHundred)
{
    pw::WindowHandle w = MakeWindow("W", {10, 10, 13, 11});
    // The mask is 3 wide and 1 high with a stride of 4; the fourth byte only pads the row.
    const uint8_t alpha[] = {99, 100, 255, 0};
    ASSERT_TRUE(pw::SetWindowShape(w, alpha, 3, 1, 4));
    EXPECT_FALSE(headless::IsInsideShape(w, {0, 0})) << "99 is cut";
    EXPECT_TRUE(headless::IsInsideShape(w, {1, 0})) << "100 stays";
    EXPECT_TRUE(headless::IsInsideShape(w, {2, 0}));

    // A cut pixel lets the pointer through to what lies below.
    headless::MovePointer({10, 10});
    // Screen point 10,10 is mask pixel 0, which is cut, so only the move onto 11,10 reaches W.
    headless::MovePointer({11, 10});
    PumpReady();
    EXPECT_THAT(TakeLog(), ElementsAre("W:MOUSEMOVE"));
    // A stride of 2 is shorter than the width of 3, so the mask is refused and the previous mask
    // stays.
    EXPECT_FALSE(pw::SetWindowShape(w, alpha, 3, 1, 2)) << "rows shorter than the width";
    EXPECT_FALSE(headless::IsInsideShape(w, {0, 0})) << "a refused mask changes nothing";
    pw::SetWindowShape(w, nullptr, 0, 0, 0);
    EXPECT_TRUE(headless::IsInsideShape(w, {0, 0})) << "no mask: the whole rectangle";
}

TEST_F(WindowState, TitlesAndTheWindowUnderAPoint)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::SetWindowTitle(a, "Volume mixer \xE2\x80\x93 main");
    EXPECT_EQ(pw::GetWindowTitle(a), "Volume mixer \xE2\x80\x93 main");
    EXPECT_EQ(pw::GetWindowTitleAt({50, 50}), "Volume mixer \xE2\x80\x93 main");
    // A point outside every visible window gives an empty title.
    EXPECT_EQ(pw::GetWindowTitleAt({500, 50}), "");
    pw::ShowWindow(a, pw::SW_HIDE);
    EXPECT_EQ(pw::GetWindowTitleAt({50, 50}), "") << "hidden windows are not under any point";
}

TEST_F(WindowState, MonitorsAndWorkAreas)
{
    EXPECT_EQ(pw::GetPrimaryMonitor().monitor, (pw::Rect {0, 0, 1920, 1080}));
    EXPECT_EQ(pw::GetPrimaryMonitor().work, (pw::Rect {0, 0, 1920, 1040}));
    // The third field marks the second monitor as primary, as the primary check below confirms;
    // its work area starts 24 pixels down.
    headless::SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, false},
                           {{1920, 0, 3200, 1024}, {1920, 24, 3200, 1024}, true}});
    struct Case {
        pw::Point at;
        pw::Rect work;
    };
    const Case cases[] = {
        {{10, 10}, {0, 0, 1920, 1040}},
        {{2000, 500}, {1920, 24, 3200, 1024}},
        {{5000, 100}, {1920, 24, 3200, 1024}}, // right of everything: the nearer one
        {{100, 5000}, {0, 0, 1920, 1040}},
    };
    // Points beyond every monitor fall to the nearest one, so 100,5000 below the first monitor
    // gets its work area.
    for (const Case& c : cases)
        EXPECT_EQ(pw::GetMonitorNearest(c.at).work, c.work) << c.at.x << "," << c.at.y;
    EXPECT_EQ(pw::GetPrimaryMonitor().monitor, (pw::Rect {1920, 0, 3200, 1024}));
    // The screen rectangle is the union of both monitors.
    EXPECT_EQ(pw::GetScreenRect(), (pw::Rect {0, 0, 3200, 1080}));
}

TEST_F(WindowState, CursorsAreKeptUntilDestroyed)
{
    const uint32_t argb[] = {0xFF000000, 0x10FFFFFF, 0x80FF0000, 0x7FFF0000};
    // The hotspot x comes back as 1 and the alpha threshold as 0x80.
    pw::CursorHandle cursor = pw::CreateCursor(argb, 2, 2, 1, 0, 0x80);
    ASSERT_NE(cursor, nullptr);
    // SetCursor returns the previous cursor, which is null at the start.
    EXPECT_EQ(pw::SetCursor(cursor), nullptr);
    EXPECT_EQ(pw::input::GetCurrentCursor(), cursor);
    bool found = pw::input::InspectCursor(cursor, [](pw::NativeCursor& c) {
        EXPECT_EQ(c.hotX, 1);
        EXPECT_EQ(c.alphaThreshold, 0x80);
        EXPECT_EQ(c.argb[2], 0x80FF0000u);
    });
    EXPECT_TRUE(found);
    pw::DestroyCursor(cursor);
    EXPECT_EQ(pw::input::GetCurrentCursor(), nullptr) << "destroying the current cursor restores the arrow";
    // A null pixel array is refused with a null handle.
    EXPECT_EQ(pw::CreateCursor(nullptr, 2, 2, 0, 0, 0), nullptr);
}

TEST(CursorPixel, AlphaAtTheThresholdIsOpaque)
{
    // Alpha equal to the threshold counts as opaque and is forced to 0xFF; one below it gives a
    // fully transparent 0.
    EXPECT_EQ(pw::CursorPixel(0x80123456u, 0x80), 0xFF123456u);
    EXPECT_EQ(pw::CursorPixel(0x7F123456u, 0x80), 0u);
    EXPECT_EQ(pw::CursorPixel(0x00123456u, 0), 0xFF123456u) << "threshold 0: everything shows";
}

TEST_F(WindowState, ClipboardRoundTrips)
{
    const uint32_t first = pw::RegisterClipboardFormat("TarnwickColor");
    const uint32_t second = pw::RegisterClipboardFormat("MPresetManager");
    EXPECT_GE(first, 0xC000u);
    EXPECT_NE(first, second);
    EXPECT_EQ(pw::RegisterClipboardFormat("TarnwickColor"), first) << "one number per name";
    // An empty name is not registered and gives 0.
    EXPECT_EQ(pw::RegisterClipboardFormat(""), 0u);

    const char16_t text[] = u"\U0001F600x"; // a surrogate pair, x and the terminator
    // The size includes the terminator, and the data comes back byte for byte.
    ASSERT_TRUE(pw::SetClipboardData(pw::CF_UNICODETEXT, text, sizeof text));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(pw::ClipboardResult::Done, pw::GetClipboardData(pw::CF_UNICODETEXT, bytes));
    EXPECT_EQ(bytes,
              std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(text),
                                   reinterpret_cast<const uint8_t*>(text) + sizeof text));

    const uint8_t xml[] = {'<', 'a', '/', '>'};
    ASSERT_TRUE(pw::SetClipboardData(first, xml, sizeof xml));
    EXPECT_EQ(pw::ClipboardResult::NoData, pw::GetClipboardData(pw::CF_UNICODETEXT, bytes))
        << "setting replaces the whole content";
    // A NoData result leaves an error text behind.
    EXPECT_FALSE(pw::GetClipboardErrorText().empty());
    ASSERT_EQ(pw::ClipboardResult::Done, pw::GetClipboardData(first, bytes));
    EXPECT_EQ(bytes.size(), 4u);
    EXPECT_EQ(pw::ClipboardResult::NoData, pw::GetClipboardData(0xC0FF, bytes))
        << "a number no name was registered for";
    // An unregistered number fails with this specific text.
    EXPECT_EQ(pw::GetClipboardErrorText(), "The clipboard format is not registered.");
}

} // namespace

} // namespace test
