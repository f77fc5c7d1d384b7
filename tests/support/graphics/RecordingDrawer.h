/*
 * Test helpers that turn drawing calls into text. The free Text overloads format rectangles,
 * points, double points and colour operations. RecordingDrawer overrides the MDrawer calls so that
 * each one appends a line to its public log. Tests hand the drawer to the code under test, often
 * as the inner drawer of a style drawer, then compare log or Joined() with the lines they expect.
 * Size and clip queries answer from the width, height and clip fields, so a test can set these
 * before drawing; SetClipRect is the only call that both changes state and logs.
 */
#pragma once

#include "foundation/containers/MList.h"
#include "graphics/drawer/MDrawer.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// Writes an integer rectangle as its four corner fields in the order x1,y1,x2,y2, so
// MRect(0,0,9,9) gives "(0,0,9,9)".
inline std::string Text(const MRect& r)
{
    return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + ","
        + std::to_string(r.y2) + ")";
}
inline std::string Text(const MPoint& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}
// Double points go through a stream rather than std::to_string, so 1.5 prints as "1.5" instead of
// "1.500000".
inline std::string Text(const MPointDouble& p)
{
    std::ostringstream s;
    s << "(" << p.x << "," << p.y << ")";
    return s.str();
}
// Colour operations log as their underlying integer value.
inline std::string Text(MColorOp op) { return std::to_string(int(op)); }

// A drawer at the bottom of a chain that logs every drawing call it receives,
// one line per call with its arguments ("FillRectangle (0,0,9,9) 0A141EC8 3"),
// and answers its size and clip from its own fields. Colours are written as
// hexadecimal unless the test names them through colorText.
class RecordingDrawer : public MDrawer {
public:
    using MDrawer::AlignedTextOut;
    using MDrawer::AlphaMask;
    using MDrawer::Line;

    // Holds one entry per received call, in call order; tests read it directly or through Joined.
    std::vector<std::string> log;
    int32_t width = 100;
    int32_t height = 100;
    // The default clip covers the default 100x100 size inclusively, 0..99 on each axis. The sized
    // constructor keeps that rule, so (40,20) gives a clip of (0,0,39,19).
    MRect clip = MRect(0, 0, 99, 99);
    // When set, this is the test's own naming of colours; when empty, Color falls back to the
    // colour's ToString text.
    std::function<std::string(MColor)> colorText;

    RecordingDrawer() = default;
    RecordingDrawer(int32_t w, int32_t h) : width(w), height(h), clip(0, 0, w - 1, h - 1) {}

    std::string Color(MColor c) const { return colorText ? colorText(c) : c.ToString().ToUTF8(); }
    // Formats a point list as space-separated points in brackets, so two points give "[(0,0)
    // (5,5)]" and an empty list gives "[]".
    std::string Points(const MList<MPoint>& points) const
    {
        std::string s = "[";
        for (int32_t i = 0; i < points.GetCount(); ++i)
            s += (i ? " " : "") + Text(points.GetItem(i));
        return s + "]";
    }
    void Log(const std::string& line) { log.push_back(line); }
    // Prefixes each line with a newline and two spaces so the whole log reads as an indented block
    // in a failure message; an empty log gives an empty string.
    std::string Joined() const
    {
        std::string s;
        for (const std::string& line : log)
            s += "\n  " + line;
        return s;
    }

    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    // Size and clip queries do not log, so the log holds only drawing calls and SetClipRect.
    MRect GetClipRect() override { return clip; }
    void SetClipRect(const MRect& r) override
    {
        // Stores the clip before logging, so later GetClipRect calls return the new value.
        clip = r;
        Log("SetClipRect " + Text(r));
    }
    // The bitmap pointer is ignored. The five blit variants share Blit and differ only in their
    // name and in whether the source is a rectangle or a point.
    void PatBlt(MRect d, MBitmap*, MRect s, uint8_t a, MColorOp op) override
    {
        Blit("PatBlt", d, Text(s), a, op);
    }
    void BitBlt(MRect d, MBitmap*, MPoint s, uint8_t a, MColorOp op) override
    {
        Blit("BitBlt", d, Text(s), a, op);
    }
    void AlphaMask(MRect d, MAlphaMask*, MPoint s, MColor c, MColorOp op) override
    {
        Log("AlphaMask " + Text(d) + " " + Text(s) + " " + Color(c) + " " + Text(op));
    }
    void StretchBlt(MRect d, MBitmap*, MRect s, uint8_t a, MColorOp op) override
    {
        Blit("StretchBlt", d, Text(s), a, op);
    }
    void StretchBltH(MRect d, MBitmap*, MRect s, uint8_t a, MColorOp op) override
    {
        Blit("StretchBltH", d, Text(s), a, op);
    }
    void StretchBltV(MRect d, MBitmap*, MRect s, uint8_t a, MColorOp op) override
    {
        Blit("StretchBltV", d, Text(s), a, op);
    }
    void AlignedTextOut(MFont*, MRect r, const MString& t, int32_t flags, MColor c, MColorOp op) override
    {
        Log("AlignedTextOut " + Text(r) + " " + t.ToUTF8() + " " + std::to_string(flags) + " " + Color(c)
            + " " + Text(op));
    }
    // Point-by-point polyline and line calls log only their points; the line style is not written.
    void PolyLineAddPoint(const MPoint& p, const MLineStyle&) override { Log("PolyLineAddPoint " + Text(p)); }
    void Line(const MPoint& a, const MPoint& b, const MLineStyle&) override
    {
        Log("Line " + Text(a) + " " + Text(b));
    }
    void PolyLineAddPoint(const MPointDouble& p, const MLineStyle&) override
    {
        Log("PolyLineAddPoint " + Text(p));
    }
    void Line(const MPointDouble& a, const MPointDouble& b, const MLineStyle&) override
    {
        Log("Line " + Text(a) + " " + Text(b));
    }
    void PolyLineEnd() override { Log("PolyLineEnd"); }
    void Rectangle(MRect r, MColor c, MColorOp op) override { Shape("Rectangle " + Text(r), c, op); }
    void FillRectangle(MRect r, MColor c, MColorOp op) override { Shape("FillRectangle " + Text(r), c, op); }
    void FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op) override
    {
        Log("FillRectangleGradient " + Text(r) + " " + Color(from) + " " + Color(to) + " "
            + std::to_string(direction) + " " + Text(op));
    }
    void RoundRectangle(MRect r, int32_t radius, MColor c, MColorOp op) override
    {
        Shape("RoundRectangle " + Text(r) + " " + std::to_string(radius), c, op);
    }
    void FillRoundRectangle(MRect r, int32_t radius, MColor c, MColorOp op) override
    {
        Shape("FillRoundRectangle " + Text(r) + " " + std::to_string(radius), c, op);
    }
    void Circle(MPoint centre, int32_t radius, MColor c, MColorOp op) override
    {
        Shape("Circle " + Text(centre) + " " + std::to_string(radius), c, op);
    }
    void FillCircle(MPoint centre, int32_t radius, MColor c, MColorOp op) override
    {
        Shape("FillCircle " + Text(centre) + " " + std::to_string(radius), c, op);
    }
    void FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op) override
    {
        Shape("FillTriangle " + Text(a) + " " + Text(b) + " " + Text(c), color, op);
    }
    void PolyLine(const MList<MPoint>& points, const MLineStyle& style, const MPoint& o) override
    {
        Log("PolyLine " + Points(points) + " " + Color(style.color) + " " + Text(style.op) + " "
            + std::to_string(style.width) + " " + Text(o));
    }
    // Double-precision lists log only their point count and the offset, not the points, colour or
    // style.
    void PolyLine(const MList<MPointDouble>& points, const MLineStyle&, const MPoint& o) override
    {
        Log("PolyLineDouble " + std::to_string(points.GetCount()) + " " + Text(o));
    }
    void FillPolygon(const MList<MPoint>& points, MColor c, MColorOp op, const MPoint& o) override
    {
        Log("FillPolygon " + Points(points) + " " + Color(c) + " " + Text(op) + " " + Text(o));
    }
    void FillPolygon(const MList<MPointDouble>& points, MColor, MColorOp, const MPoint& o) override
    {
        Log("FillPolygonDouble " + std::to_string(points.GetCount()) + " " + Text(o));
    }
    // Horizontal polyline and graph calls log only the offset, plus the baseline for the one-list
    // graph; the lists, style and colour are dropped, and the two-list graph is told apart by its
    // PaintHorizontalGraph2 name.
    void PaintHorizontalPolyLine(const MList<MPointDouble>&, const MLineStyle&, const MPoint& o) override
    {
        Log("PaintHorizontalPolyLine " + Text(o));
    }
    void PaintHorizontalGraph(const MList<MPointDouble>&, int32_t baseline, MColor, MColorOp,
                              const MPoint& o) override
    {
        Log("PaintHorizontalGraph " + std::to_string(baseline) + " " + Text(o));
    }
    void PaintHorizontalGraph(const MList<MPointDouble>&, const MList<MPointDouble>&, MColor, MColorOp,
                              const MPoint& o) override
    {
        Log("PaintHorizontalGraph2 " + Text(o));
    }
    // Pixels log only their position; the colour is not written.
    void SetPixel(const MPoint& p, MColor) override { Log("SetPixel " + Text(p)); }

private:
    // Shared line format for blits: the name, the destination, the source text, alpha as a plain
    // number from 0 to 255, and the operation.
    void Blit(const char* name, MRect d, const std::string& source, uint8_t a, MColorOp op)
    {
        Log(std::string(name) + " " + Text(d) + " " + source + " " + std::to_string(a) + " " + Text(op));
    }
    // Shared tail for shapes: the head built by the caller, then the colour through Color, then
    // the operation.
    void Shape(const std::string& head, MColor c, MColorOp op)
    {
        Log(head + " " + Color(c) + " " + Text(op));
    }
};

} // namespace test
