/*
 * Reads a text description of icons and renders each one as a square coverage mask. Load parses
 * the file line by line: an "icon" line starts a new icon, and each later line adds one shape of
 * polygons. ReadShape builds those polygons from fill, stroke, loop, disc or ring commands, each
 * optionally preceded by cut. Render draws the shapes in order at four times the requested size on
 * a 20-unit grid, then halves the bitmap down to that size.
 */
#include "tools/pack/IconRenderer.h"

#include "foundation/containers/MList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/text/MStringFormatter.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"

#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr double gridSize = 20.0;
constexpr int32_t oversampling = 4;
constexpr int32_t circleSteps = 32;

using Polygon = std::vector<double>;

// A 32-sided polygon approximating the circle, held as alternating x and y coordinates.
Polygon Circle(double cx, double cy, double r)
{
    Polygon p;
    for (int32_t i = 0; i < circleSteps; ++i) {
        const double a = 2 * std::numbers::pi * i / circleSteps;
        p.push_back(cx + r * std::cos(a));
        p.push_back(cy + r * std::sin(a));
    }
    return p;
}

// A poly-line of the given width: one quadrilateral per segment and a disc
// at every point, so joins and ends are round.
std::vector<Polygon> Stroke(const Polygon& points, double width, bool closed)
{
    std::vector<Polygon> out;
    const size_t n = points.size() / 2;
    const double h = width / 2;
    for (size_t i = 0; i < n; ++i)
        out.push_back(Circle(points[2 * i], points[2 * i + 1], h));
    // A closed line adds one more segment, which runs from the last point back to the first
    // through the wrap of j.
    for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        const size_t j = (i + 1) % n;
        const double x1 = points[2 * i], y1 = points[2 * i + 1], x2 = points[2 * j], y2 = points[2 * j + 1];
        const double length = std::hypot(x2 - x1, y2 - y1);
        // Repeated points give no direction, and the discs already cover them.
        if (length <= 0)
            continue;
        // The unit normal scaled by half the width. For (0,0) to (4,0) at width 2: nx is 0 and ny
        // is 1, giving the quad (0,1), (4,1), (4,-1), (0,-1).
        const double nx = -(y2 - y1) / length * h, ny = (x2 - x1) / length * h;
        out.push_back({x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny});
    }
    return out;
}

Polygon ReadPoints(std::istringstream& in)
{
    Polygon p;
    std::string pair;
    while (in >> pair) {
        const size_t comma = pair.find(',');
        // Every remaining word on the line must be an x,y pair; std::stod also throws on bad
        // numbers, and Load reports these with the line.
        if (comma == std::string::npos)
            throw std::invalid_argument(pair);
        p.push_back(std::stod(pair.substr(0, comma)));
        p.push_back(std::stod(pair.substr(comma + 1)));
    }
    return p;
}

MPointDouble ReadPoint(std::istringstream& in)
{
    std::string pair;
    in >> pair;
    const size_t comma = pair.find(',');
    if (comma == std::string::npos)
        throw std::invalid_argument(pair);
    return MPointDouble(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
}

double ReadNumber(std::istringstream& in)
{
    std::string word;
    in >> word;
    return std::stod(word);
}

// The polygons of one drawing command (after an optional "cut").
std::vector<Polygon> ReadShape(const std::string& command, std::istringstream& in)
{
    if (command == "fill") {
        Polygon p = ReadPoints(in);
        // A fill needs at least three points, while a stroke or loop needs at least one.
        if (p.size() < 6)
            throw std::invalid_argument(command);
        return {p};
    }
    if (command == "stroke" || command == "loop") {
        const double width = ReadNumber(in);
        Polygon p = ReadPoints(in);
        if (p.size() < 2)
            throw std::invalid_argument(command);
        return Stroke(p, width, command == "loop");
    }
    if (command == "disc") {
        const MPointDouble c = ReadPoint(in);
        return {Circle(c.x, c.y, ReadNumber(in))};
    }
    if (command == "ring") {
        const MPointDouble c = ReadPoint(in);
        const double r = ReadNumber(in);
        const double width = ReadNumber(in);
        Polygon outline = Circle(c.x, c.y, r);
        return Stroke(outline, width, true);
    }
    throw std::invalid_argument(command);
}

} // namespace

std::vector<IconSource> IconSource::Load(const MString& path)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    std::string text(size_t(file.GetSize()), '\0');
    file.Read(text.data(), int32_t(text.size()));
    std::vector<IconSource> icons;
    std::istringstream lines(text);
    std::string line;
    for (int32_t number = 1; std::getline(lines, line); ++number) {
        std::istringstream in(line);
        std::string command;
        // Blank lines and lines starting with # are skipped, but they still count toward the line
        // number in errors.
        if (!(in >> command) || command[0] == '#')
            continue;
        try {
            if (command == "icon") {
                icons.emplace_back();
                if (!(in >> icons.back().name_))
                    throw std::invalid_argument(command);
                continue;
            }
            if (icons.empty())
                throw std::invalid_argument(command);
            Shape shape;
            // cut marks the shape as clearing, and the next word is the real command.
            if (command == "cut") {
                shape.cut = true;
                in >> command;
            }
            shape.polygons = ReadShape(command, in);
            icons.back().shapes_.push_back(std::move(shape));
        } catch (const std::logic_error&) {
            throw MException(MStringFormatter(MString("{0}, line {1}: the icon command is not understood."))
                                 .Arg(path)
                                 .Arg(number)
                                 .ToString());
        }
    }
    return icons;
}

MBitmap IconSource::Render(int32_t size) const
{
    const int32_t large = size * oversampling;
    MBitmap canvas(large, large);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&canvas);
    // The canvas starts clear, and cut shapes paint with the same clear colour, so they erase what
    // earlier shapes painted.
    drawer.FillRectangle(canvas.GetRect(), MColor(0, 0, 0, 0), MColorOp::Copy);
    // For size 16 the canvas is 64, the scale is 3.2, and the grid point (10,10) lands at (32,32),
    // the centre.
    const double scale = large / gridSize;
    for (const Shape& shape : shapes_) {
        const MColor color = shape.cut ? MColor(0, 0, 0, 0) : MColor(255, 255, 255, 255);
        for (const Polygon& polygon : shape.polygons) {
            MList<MPointDouble> points;
            for (size_t i = 0; i + 1 < polygon.size(); i += 2)
                points.Add(MPointDouble(polygon[i] * scale, polygon[i + 1] * scale));
            drawer.FillPolygon(points, color, MColorOp::Copy, MPoint());
        }
    }
    // Each halving averages two by two pixels, so the mask holds the coverage.
    for (int32_t side = large / 2; side >= size; side /= 2)
        canvas.Resize(MPoint(side, side));
    return canvas;
}
