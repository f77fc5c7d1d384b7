/*
 * Test helpers for checking what a style paints: colour formatting, a tolerant colour comparison
 * for assertions, and PaintLog. PaintLog records each blit and shape call as a text line. It then
 * passes the call on to MDrawerToMBitmap, which paints into PaintLog's own white bitmap. A test
 * hands PaintLog to the code under test, then checks the record with Has or Joined and the pixels
 * with At. GetColor answers every style colour with the public color field, and the draw state
 * lives in state, so a test sets both before drawing.
 */
#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test {

// The colour in the hex form MColor::ToString gives, which tests compare with literals such as
// "010203FF".
inline std::string Hex(MColor c) { return c.ToString().ToUTF8(); }

// A colour's channels as "(r,g,b,a)".
inline std::string Rgba(MColor c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ","
        + std::to_string(c.a) + ")";
}

// Blending an opaque texture over white may lose a step per channel.
inline ::testing::AssertionResult Near(MColor actual, MColor expected)
{
    // Red, green and blue may each differ by up to 3, and alpha is not compared: 250 against 253
    // passes, 250 against 254 fails.
    const auto close = [](int a, int b) { return std::abs(a - b) <= 3; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b))
        return ::testing::AssertionSuccess();
    // Both colours appear in hex in the failure message, so a failing EXPECT shows them.
    return ::testing::AssertionFailure() << Hex(actual) << " is not near " << Hex(expected);
}

// A pixel drawer on its own white target that also logs the blits and shapes
// it receives, one line per call ("BitBlt 0,0,3,3 127 1": rectangle, alpha or
// colour, operation).
class PaintLog : public MDrawerToMBitmap {
public:
    PaintLog(int32_t width, int32_t height) : target(width, height)
    {
        // The target starts opaque white, so blended drawing has the known background that Near
        // assumes.
        target.Fill(MColor(255, 255, 255, 255));
        // The drawer gets the address of the member bitmap, which the initializer list has already
        // built, so every delegated call paints into target.
        SetTarget(&target);
    }

    MBitmap target;
    // One entry per logged call, in call order, without trailing newlines.
    std::vector<std::string> log;
    // What the drawer answers for every style colour, and its draw state.
    MColor color = MColor(0, 0, 0, 255);
    MDrawState state = MDrawState(MDrawState::Enabled);

    MColor GetColor(MStdColor) override { return color; }
    MDrawState GetDrawState() override { return state; }
    void SetDrawState(MDrawState s) override { state = s; }

    // Each entry is followed by a newline, so an empty log gives an empty string.
    std::string Joined() const
    {
        std::string s;
        for (const std::string& line : log)
            s += line + "\n";
        return s;
    }
    // The search includes the trailing newline, so line must match the end of an entry but not
    // necessarily its start: a suffix of an entry also counts.
    bool Has(const std::string& line) const { return Joined().find(line + "\n") != std::string::npos; }
    MColor At(int32_t x, int32_t y) const { return target.GetPixel(x, y); }

    // Blits log the alpha in the value field, as in "BitBlt 0,0,3,3 127 1", and the entry is
    // written before the base drawer runs.
    void BitBlt(MRect d, MBitmap* s, MPoint p, uint8_t a, MColorOp op) override
    {
        Add("BitBlt", d, std::to_string(a), op);
        MDrawerToMBitmap::BitBlt(d, s, p, a, op);
    }
    void StretchBlt(MRect d, MBitmap* s, MRect r, uint8_t a, MColorOp op) override
    {
        Add("StretchBlt", d, std::to_string(a), op);
        MDrawerToMBitmap::StretchBlt(d, s, r, a, op);
    }
    void PatBlt(MRect d, MBitmap* s, MRect r, uint8_t a, MColorOp op) override
    {
        Add("PatBlt", d, std::to_string(a), op);
        MDrawerToMBitmap::PatBlt(d, s, r, a, op);
    }
    void FillRectangle(MRect r, MColor c, MColorOp op) override
    {
        // Fills log the colour in hex where blits log the alpha.
        Add("FillRectangle", r, c.ToString().ToUTF8(), op);
        MDrawerToMBitmap::FillRectangle(r, c, op);
    }
    void FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op) override
    {
        // Both colours are logged, start then end, separated by a space; direction is not logged.
        Add("FillRectangleGradient", r, from.ToString().ToUTF8() + " " + to.ToString().ToUTF8(), op);
        MDrawerToMBitmap::FillRectangleGradient(r, from, to, direction, op);
    }
    void FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op) override
    {
        // Triangles have no rectangle, so they skip Add and log three points, the colour and the
        // operation.
        log.push_back("FillTriangle " + Point(a) + " " + Point(b) + " " + Point(c) + " "
                      + color.ToString().ToUTF8() + " " + std::to_string(int(op)));
        MDrawerToMBitmap::FillTriangle(a, b, c, color, op);
    }
    void Circle(MPoint centre, int32_t radius, MColor color, MColorOp op) override
    {
        // Circles log centre, radius and colour; the operation is not written.
        log.push_back("Circle " + Point(centre) + " " + std::to_string(radius) + " " + color.ToString().ToUTF8());
        MDrawerToMBitmap::Circle(centre, radius, color, op);
    }
    void FillCircle(MPoint centre, int32_t radius, MColor color, MColorOp op) override
    {
        log.push_back("FillCircle " + Point(centre) + " " + std::to_string(radius) + " "
                      + color.ToString().ToUTF8());
        MDrawerToMBitmap::FillCircle(centre, radius, color, op);
    }
    void Line(const MPoint& from, const MPoint& to, const MLineStyle& style) override
    {
        // Only the line style's colour is logged, not its other fields.
        log.push_back("Line " + Point(from) + " " + Point(to) + " " + style.color.ToString().ToUTF8());
        MDrawerToMBitmap::Line(from, to, style);
    }
    using MDrawerToMBitmap::Line;

private:
    // Formats a point as "x,y".
    static std::string Point(MPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void Add(const char* name, MRect r, const std::string& value, MColorOp op)
    {
        // Rectangle as x1,y1,x2,y2, then the value, then the operation as an integer.
        log.push_back(std::string(name) + " " + std::to_string(r.x1) + "," + std::to_string(r.y1) + ","
                      + std::to_string(r.x2) + "," + std::to_string(r.y2) + " " + value + " "
                      + std::to_string(int(op)));
    }
};

} // namespace test
