// The OpenGL drawer's lines, rectangles, round shapes, polygons and graphs.
#include "graphics/opengl/MDrawerOpenGL.h"

#include "foundation/core/MNumeric.h"
#include "graphics/drawer/MDrawingBoundary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace platform::opengl;

namespace {

// The vector routines read MPointDouble arrays as interleaved x and y doubles, as in Unit and
// MakeLineNormals.
static_assert(sizeof(MPointDouble) == 2 * sizeof(double));

// Normalises in place, as the vector layer does for one vector.
MPointDouble Unit(MPointDouble d)
{
    MVectorNormalize2D(&d.x, &d.x, 1);
    return d;
}

} // namespace

// Callers must not be inside Begin/End: clip and blend changes are not allowed there.
void MDrawerOpenGL::Prepare(MColor color, MColorOp op)
{
    ApplyClip();
    SetColor(color);
    SetBlendMode(op);
}

// The clip is not applied here; each caller applies it first.
void MDrawerOpenGL::ApplyLineStyle(const MLineStyle& style)
{
    const GLFunctions& gl = GL();
    SetColor(style.color);
    SetBlendMode(style.op);
    gl.LineWidth(float(style.width));
}

void MDrawerOpenGL::Vertex(const MPoint& point) { GL().Vertex2i(point.x, point.y); }
void MDrawerOpenGL::Vertex(const MPointDouble& point) { GL().Vertex2f(float(point.x), float(point.y)); }

// The first point applies the clip and style and opens a strip that stays open until PolyLineEnd,
// so the width and blend mode of the first point's style hold for the whole line.
template <typename Point>
void MDrawerOpenGL::AddPolyLinePoint(const Point& point, const MLineStyle& style)
{
    if (polyLinePointCount_ == 0) {
        ApplyClip();
        ApplyLineStyle(style);
        GL().Begin(GL_LINE_STRIP);
    } else {
        // Inside the open strip only the colour may change; width, blend and clip calls are not
        // allowed between Begin and End.
        SetColor(style.color);
    }
    Vertex(point);
    ++polyLinePointCount_;
}

template <typename Point>
void MDrawerOpenGL::DrawLine(const Point& from, const Point& to, const MLineStyle& style)
{
    ApplyClip();
    ApplyLineStyle(style);
    GL().Begin(GL_LINES);
    Vertex(from);
    Vertex(to);
    GL().End();
}

void MDrawerOpenGL::PolyLineAddPoint(const MPoint& point, const MLineStyle& style)
{
    AddPolyLinePoint(point, style);
}
void MDrawerOpenGL::PolyLineAddPoint(const MPointDouble& point, const MLineStyle& style)
{
    AddPolyLinePoint(point, style);
}
void MDrawerOpenGL::Line(const MPoint& from, const MPoint& to, const MLineStyle& style)
{
    DrawLine(from, to, style);
}
void MDrawerOpenGL::Line(const MPointDouble& from, const MPointDouble& to, const MLineStyle& style)
{
    DrawLine(from, to, style);
}

void MDrawerOpenGL::PolyLineEnd()
{
    // Only an open strip is closed: an unmatched end is an OpenGL error.
    if (polyLinePointCount_ > 0)
        GL().End();
    // Resetting the count makes the next PolyLineAddPoint open a new strip.
    polyLinePointCount_ = 0;
}

// The outline runs through the integer corners with width 1; its corners are not extended by half
// a pixel as in the filled rectangle.
void MDrawerOpenGL::Rectangle(MRect r, MColor color, MColorOp op)
{
    const GLFunctions& gl = GL();
    Prepare(color, op);
    gl.LineWidth(1);
    gl.Begin(GL_LINE_LOOP);
    gl.Vertex2i(r.x1, r.y1);
    gl.Vertex2i(r.x2, r.y1);
    gl.Vertex2i(r.x2, r.y2);
    gl.Vertex2i(r.x1, r.y2);
    gl.End();
}

void MDrawerOpenGL::FillRectangle(MRect r, MColor color, MColorOp op)
{
    // An inverted rectangle would make a quad of its own.
    if (r.IsEmpty())
        return;
    // Both ends take the same colour, so the direction makes no difference.
    FillRectangleGradient(r, color, color, 1, op);
}

void MDrawerOpenGL::FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op)
{
    if (r.IsEmpty())
        return;
    const GLFunctions& gl = GL();
    ApplyClip();
    SetBlendMode(op);
    // Like the texture quad, the fill covers the outer edges of its border pixels.
    const float x1 = float(r.x1) - 0.5f;
    const float y1 = float(r.y1) - 0.5f;
    const float x2 = float(r.x2) + 0.5f;
    const float y2 = float(r.y2) + 0.5f;
    // Left and right edges take the two colours for direction 1, top and bottom otherwise.
    const bool across = direction == 1;
    gl.Begin(GL_QUADS);
    SetColor(from);
    gl.Vertex2f(x1, y1);
    SetColor(across ? to : from);
    gl.Vertex2f(x2, y1);
    SetColor(to);
    gl.Vertex2f(x2, y2);
    SetColor(across ? from : to);
    gl.Vertex2f(x1, y2);
    gl.End();
}

// Buffers only grow and are reused between calls, so any floats past the ones a call writes keep
// stale values.
void MDrawerOpenGL::Grow(std::vector<float>& list, size_t floats)
{
    if (list.size() < floats)
        list.resize(floats);
}

// The angles are (k + 1)·(π/2)/(n + 1) for k from 0 to n − 1, so the quarter's two end points are
// left out: with n = 3 they are 22.5°, 45° and 67.5°. From the centre arcX_ and arcY_ hold r·sin
// and r·cos; from the corner they hold the distances inward from the corner.
void MDrawerOpenGL::MakeQuarterCircle(int32_t n, double radius, bool fromCorner)
{
    // Both tables are resized together, so arcY_ is never shorter than arcX_.
    if (arcX_.size() < size_t(n)) {
        arcX_.resize(n);
        arcY_.resize(n);
    }
    for (int32_t k = 0; k < n; ++k)
        arcX_[k] = k + 1;
    MVectorScaleInPlace(arcX_.data(), n, std::numbers::pi / 2 / (n + 1));
    if (!fromCorner) {
        MVectorSinCos(arcX_.data(), arcY_.data(), arcX_.data(), n);
        MVectorScaleInPlace(arcX_.data(), n, radius);
        MVectorScaleInPlace(arcY_.data(), n, radius);
        return;
    }
    // r - r cos and r - r sin.
    MVectorSinCos(arcY_.data(), arcX_.data(), arcX_.data(), n);
    MVectorScaleInPlace(arcX_.data(), n, -radius);
    MVectorScaleInPlace(arcY_.data(), n, -radius);
    for (int32_t k = 0; k < n; ++k) {
        arcX_[k] += radius;
        arcY_[k] += radius;
    }
}

// Each corner has n = radius arc points plus the two ends of its straight edges, so 4n + 8 points;
// radius 2 gives 16. The points run clockwise on screen, starting on the left edge at the top
// corner.
int32_t MDrawerOpenGL::MakeRoundRectangleOutline(const MRect& r, int32_t radius)
{
    const int32_t n = radius;
    MakeQuarterCircle(n, radius, true);
    const int32_t count = 4 * n + 8;
    Grow(vertices_, size_t(count) * 2);
    float* v = vertices_.data();
    const auto put = [&](double x, double y) {
        *v++ = float(x);
        *v++ = float(y);
    };
    const double x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    put(x1, y1 + radius);
    for (int32_t k = 0; k < n; ++k)
        put(x1 + arcX_[k], y1 + arcY_[k]);
    put(x1 + radius, y1);
    put(x2 - radius, y1);
    for (int32_t k = 0; k < n; ++k)
        put(x2 - arcY_[k], y1 + arcX_[k]);
    put(x2, y1 + radius);
    put(x2, y2 - radius);
    for (int32_t k = 0; k < n; ++k)
        put(x2 - arcX_[k], y2 - arcY_[k]);
    put(x2 - radius, y2);
    put(x1 + radius, y2);
    for (int32_t k = 0; k < n; ++k)
        put(x1 + arcY_[k], y2 - arcX_[k]);
    put(x1, y2 - radius);
    return count;
}

// Each quadrant has n arc points plus one point on an axis, so 4n + 4 points; the callers pass n =
// radius, and radius 3 gives 16.
int32_t MDrawerOpenGL::MakeRing(std::vector<float>& list, MPoint centre, int32_t n, double radius)
{
    MakeQuarterCircle(n, radius, false);
    const int32_t count = 4 * n + 4;
    Grow(list, size_t(count) * 2);
    float* v = list.data();
    const double cx = centre.x, cy = centre.y;
    const auto put = [&](double x, double y) {
        *v++ = float(cx + x);
        *v++ = float(cy + y);
    };
    // Clockwise on the screen from the top.
    put(0, -radius);
    for (int32_t k = 0; k < n; ++k)
        put(arcX_[k], -arcY_[k]);
    put(radius, 0);
    for (int32_t k = 0; k < n; ++k)
        put(arcY_[k], arcX_[k]);
    put(0, radius);
    for (int32_t k = 0; k < n; ++k)
        put(-arcX_[k], arcY_[k]);
    put(-radius, 0);
    for (int32_t k = 0; k < n; ++k)
        put(-arcY_[k], -arcX_[k]);
    return count;
}

// The first count x, y pairs of list are drawn, so list must hold at least 2·count floats.
void MDrawerOpenGL::DrawArrays(uint32_t mode, const std::vector<float>& list, int32_t count)
{
    const GLFunctions& gl = GL();
    gl.VertexPointer(2, GL_FLOAT, 0, list.data());
    gl.DrawArrays(mode, 0, count);
}

// The vertices are built before the state is set, all inside the drawing boundary; outlines are
// forced to width 1.
void MDrawerOpenGL::DrawShape(const char* function, uint32_t mode, MColor color, MColorOp op,
                              const std::function<int32_t()>& makeVertices)
{
    MDrawingBoundary(function, [&] {
        const int32_t count = makeVertices();
        Prepare(color, op);
        if (mode == GL_LINE_LOOP)
            GL().LineWidth(1);
        DrawArrays(mode, vertices_, count);
    });
}

void MDrawerOpenGL::RoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op)
{
    // A radius of zero or less draws a plain rectangle.
    if (radius <= 0) {
        Rectangle(r, color, op);
        return;
    }
    DrawShape("MDrawerOpenGL::RoundRectangle", GL_LINE_LOOP, color, op,
              [&] { return MakeRoundRectangleOutline(r, radius); });
}

void MDrawerOpenGL::FillRoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op)
{
    if (radius <= 0) {
        FillRectangle(r, color, op);
        return;
    }
    DrawShape("MDrawerOpenGL::FillRoundRectangle", GL_POLYGON, color, op,
              [&] { return MakeRoundRectangleOutline(r, radius); });
}

void MDrawerOpenGL::Circle(MPoint centre, int32_t radius, MColor color, MColorOp op)
{
    // Below radius 1 only the centre pixel is set, blended as SetPixel does, whatever op is.
    if (radius < 1) {
        SetPixel(centre, color);
        return;
    }
    DrawShape("MDrawerOpenGL::Circle", GL_LINE_LOOP, color, op,
              [&] { return MakeRing(vertices_, centre, radius, radius); });
}

void MDrawerOpenGL::FillCircle(MPoint centre, int32_t radius, MColor color, MColorOp op)
{
    if (radius < 1) {
        SetPixel(centre, color);
        return;
    }
    MDrawingBoundary("MDrawerOpenGL::FillCircle", [&] {
        const GLFunctions& gl = GL();
        // The solid disc ends half a pixel inside the radius and the feather ring half a pixel
        // outside it; both have the same n, so their points pair by index.
        const int32_t count = MakeRing(vertices_, centre, radius, radius - 0.5);
        Prepare(color, op);
        DrawArrays(GL_POLYGON, vertices_, count);
        // The feather: inner ring in the colour, outer ring transparent,
        // alternating and closed on the first pair.
        MakeRing(featherVertices_, centre, radius, radius + 0.5);
        // There is one inner and one outer vertex per point, plus the first pair again to close
        // the ring: radius 2 gives count 12 and a strip of 26.
        const int32_t strip = 2 * count + 2;
        Grow(featherVertices_, size_t(strip) * 2);
        if (vertexColors_.size() < size_t(strip))
            vertexColors_.resize(strip);
        MColor clear = color;
        clear.a = 0;
        // Spread the outer ring in place, from the end, so no pair is read after it was overwritten.
        for (int32_t i = count; i >= 0; --i) {
            // With i = count, j wraps to 0, which repeats the first pair at the end of the strip.
            const int32_t j = i % count;
            const float ox = featherVertices_[2 * j];
            const float oy = featherVertices_[2 * j + 1];
            featherVertices_[4 * i] = vertices_[2 * j];
            featherVertices_[4 * i + 1] = vertices_[2 * j + 1];
            featherVertices_[4 * i + 2] = ox;
            featherVertices_[4 * i + 3] = oy;
            // Inner vertices are opaque and outer ones have alpha 0, so the edge fades out over
            // one pixel.
            vertexColors_[2 * i] = color.ToRGBAWord();
            vertexColors_[2 * i + 1] = clear.ToRGBAWord();
        }
        // The colour array is on only for this strip, so later draws use the current colour again.
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, vertexColors_.data());
        DrawArrays(GL_TRIANGLE_STRIP, featherVertices_, strip);
        gl.DisableClientState(GL_COLOR_ARRAY);
    });
}

void MDrawerOpenGL::FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op)
{
    const GLFunctions& gl = GL();
    const MPointDouble pa(a), pb(b), pc(c);
    const MPointDouble ab = Unit(MPointDouble(pb.x - pa.x, pb.y - pa.y));
    const MPointDouble bc = Unit(MPointDouble(pc.x - pb.x, pc.y - pb.y));
    const MPointDouble ca = Unit(MPointDouble(pa.x - pc.x, pa.y - pc.y));
    // Each corner moves by half the difference of its arriving and leaving
    // directions: outward along its bisector.
    const auto moved = [](const MPointDouble& p, const MPointDouble& in, const MPointDouble& out) {
        // For a = (0,0), b = (10,0), c = (0,10), in is (0,−1) and out is (1,0), so a moves to
        // (−0.5,−0.5), half a pixel outward on each axis.
        return MPointDouble(p.x + 0.5 * (in.x - out.x), p.y + 0.5 * (in.y - out.y));
    };
    const MPointDouble corners[3] = {moved(pa, ca, ab), moved(pb, ab, bc), moved(pc, bc, ca)};
    Prepare(color, op);
    gl.Begin(GL_TRIANGLES);
    for (const MPointDouble& p : corners)
        gl.Vertex2f(float(p.x), float(p.y));
    gl.End();
}

void MDrawerOpenGL::PolyLine(const MList<MPoint>& points, const MLineStyle& style, const MPoint& offset)
{
    // Lists of fewer than three points, two-point lines included, draw nothing.
    if (points.GetCount() < 3)
        return;
    const GLFunctions& gl = GL();
    ApplyClip();
    ApplyLineStyle(style);
    gl.Begin(GL_LINE_STRIP);
    for (int32_t i = 0; i < points.GetCount(); ++i)
        gl.Vertex2i(points.GetItem(i).x + offset.x, points.GetItem(i).y + offset.y);
    gl.End();
}

// The offset is unused because normals depend only on point differences. Each point gets the unit
// direction of its incoming segment (the first copies the second), turned 90°. At inner points the
// normal becomes the sum with the next one, made unit length; for (0,0), (10,0), (10,10) the
// corner gets (−0.71, 0.71). The list must hold at least two points.
void MDrawerOpenGL::MakeLineNormals(const MList<MPointDouble>& points, const MPoint&, double h)
{
    const int32_t n = points.GetCount();
    if (lineNormals_.size() < size_t(n))
        lineNormals_.resize(n);
    MPointDouble* d = lineNormals_.data();
    for (int32_t i = 1; i < n; ++i)
        d[i] = MPointDouble(points.GetItem(i).x - points.GetItem(i - 1).x,
                            points.GetItem(i).y - points.GetItem(i - 1).y);
    d[0] = d[1];
    MVectorNormalize2D(&d[0].x, &d[0].x, n);
    for (int32_t i = 0; i < n; ++i)
        d[i] = MPointDouble(-d[i].y, d[i].x);
    // Inner points take the sum of both normals, unless the line reverses.
    for (int32_t i = 1; i < n - 1; ++i) {
        const MPointDouble s(d[i].x + d[i + 1].x, d[i].y + d[i + 1].y);
        // When the line doubles back, the sum nearly cancels (its x and y add up to 0.5 or less),
        // so the point keeps its own normal.
        if (std::fabs(s.x) + std::fabs(s.y) > 0.5)
            d[i] = s;
    }
    if (n > 2)
        MVectorNormalize2D(&d[1].x, &d[1].x, n - 2);
    if (h != 1.0)
        MVectorScaleInPlace(&d[0].x, 2 * n, h);
}

void MDrawerOpenGL::PolyLine(const MList<MPointDouble>& points, const MLineStyle& style, const MPoint& offset)
{
    const int32_t n = points.GetCount();
    if (n < 3)
        return;
    const GLFunctions& gl = GL();
    // Widths below 2 draw a plain one-pixel-style strip with no feather.
    if (style.width < 2) {
        Grow(vertices_, size_t(n) * 2);
        for (int32_t i = 0; i < n; ++i) {
            vertices_[2 * i] = float(points.GetItem(i).x + offset.x);
            vertices_[2 * i + 1] = float(points.GetItem(i).y + offset.y);
        }
        ApplyClip();
        ApplyLineStyle(style);
        DrawArrays(GL_LINE_STRIP, vertices_, n);
        return;
    }
    // The core reaches h on each side and the feather one pixel further: width 4 gives h = 1.5 and
    // f = 5/3, so the feather ends at 2.5.
    const double h = style.width * 0.5 - 0.5;
    const double f = (h + 1) / h;
    MakeLineNormals(points, offset, h);
    ApplyClip();
    SetBlendMode(style.op);
    Grow(vertices_, size_t(n) * 4);
    Grow(featherVertices_, size_t(n) * 4);
    if (vertexColors_.size() < size_t(2 * n))
        vertexColors_.resize(2 * n);
    MColor clear = style.color;
    clear.a = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Even vertices are the feather's outer edge (alpha 0) and odd vertices its inner edge
        // (full colour), matching the order the loop below writes them.
        vertexColors_[2 * i] = clear.ToRGBAWord();
        vertexColors_[2 * i + 1] = style.color.ToRGBAWord();
    }
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, vertexColors_.data());
    // One feather strip is drawn on each side of the line, along the normal and then against it.
    for (const double side : {1.0, -1.0}) {
        for (int32_t i = 0; i < n; ++i) {
            const double px = points.GetItem(i).x + offset.x, py = points.GetItem(i).y + offset.y;
            const MPointDouble& m = lineNormals_[i];
            featherVertices_[4 * i] = float(px + side * m.x * f);
            featherVertices_[4 * i + 1] = float(py + side * m.y * f);
            featherVertices_[4 * i + 2] = float(px + side * m.x);
            featherVertices_[4 * i + 3] = float(py + side * m.y);
        }
        DrawArrays(GL_TRIANGLE_STRIP, featherVertices_, 2 * n);
    }
    gl.DisableClientState(GL_COLOR_ARRAY);
    SetColor(style.color);
    for (int32_t i = 0; i < n; ++i) {
        const double px = points.GetItem(i).x + offset.x, py = points.GetItem(i).y + offset.y;
        const MPointDouble& m = lineNormals_[i];
        vertices_[4 * i] = float(px + m.x);
        vertices_[4 * i + 1] = float(py + m.y);
        vertices_[4 * i + 2] = float(px - m.x);
        vertices_[4 * i + 3] = float(py - m.y);
    }
    // The solid core is drawn last, over the inner edges of both feathers.
    DrawArrays(GL_TRIANGLE_STRIP, vertices_, 2 * n);
}

void MDrawerOpenGL::FillPolygon(const MList<MPoint>& points, MColor color, MColorOp op, const MPoint& offset)
{
    // Fewer than four points draw nothing, so a triangle is never filled here.
    if (points.GetCount() < 4)
        return;
    const GLFunctions& gl = GL();
    Prepare(color, op);
    gl.Begin(GL_POLYGON);
    for (int32_t i = 0; i < points.GetCount(); ++i)
        gl.Vertex2i(points.GetItem(i).x + offset.x, points.GetItem(i).y + offset.y);
    gl.End();
}

void MDrawerOpenGL::FillPolygon(const MList<MPointDouble>& points, MColor color, MColorOp op,
                                const MPoint& offset)
{
    if (points.GetCount() < 4)
        return;
    const GLFunctions& gl = GL();
    Prepare(color, op);
    gl.Begin(GL_POLYGON);
    for (int32_t i = 0; i < points.GetCount(); ++i)
        gl.Vertex2f(float(points.GetItem(i).x + offset.x), float(points.GetItem(i).y + offset.y));
    gl.End();
}

// The thickness is vertical: each x spans y − h to y + h, widened toward its neighbours, and the
// feathers run one pixel along the unit normals from the top and bottom edges.
void MDrawerOpenGL::PaintHorizontalPolyLine(const MList<MPointDouble>& points, const MLineStyle& style,
                                            const MPoint& offset)
{
    const int32_t n = points.GetCount();
    if (n < 3)
        return;
    if (style.width < 2) {
        PolyLine(points, style, offset);
        return;
    }
    MDrawingBoundary("MDrawerOpenGL::PaintHorizontalPolyLine", [&] {
        const GLFunctions& gl = GL();
        const double h = style.width * 0.5 - 0.5;
        // The core strip: top and bottom of every point.
        Grow(vertices_, size_t(n) * 4);
        float* v = vertices_.data();
        for (int32_t i = 0; i < n; ++i) {
            const double x = points.GetItem(i).x + offset.x, y = points.GetItem(i).y + offset.y;
            v[4 * i] = float(x);
            v[4 * i + 1] = float(y - h);
            v[4 * i + 2] = float(x);
            v[4 * i + 3] = float(y + h);
        }
        // Widening: even passes take the left neighbour (right to left),
        // odd passes the right one (left to right).
        for (int32_t k = 2; k <= style.width; ++k) {
            if (k % 2 == 0) {
                for (int32_t i = n - 1; i >= 1; --i) {
                    v[4 * i + 1] = std::min(v[4 * i + 1], v[4 * (i - 1) + 1]);
                    v[4 * i + 3] = std::max(v[4 * i + 3], v[4 * (i - 1) + 3]);
                }
            } else {
                for (int32_t i = 0; i < n - 1; ++i) {
                    v[4 * i + 1] = std::min(v[4 * i + 1], v[4 * (i + 1) + 1]);
                    v[4 * i + 3] = std::max(v[4 * i + 3], v[4 * (i + 1) + 3]);
                }
            }
        }
        // h = 1 keeps the normals at unit length, so each feather is one pixel deep.
        MakeLineNormals(points, offset, 1.0);
        ApplyClip();
        SetBlendMode(style.op);
        Grow(featherVertices_, size_t(n) * 4);
        if (vertexColors_.size() < size_t(2 * n))
            vertexColors_.resize(2 * n);
        MColor clear = style.color;
        clear.a = 0;
        for (int32_t i = 0; i < n; ++i) {
            // Here the edge vertex comes first and the outer one second, the reverse of PolyLine,
            // so the colours are reversed too.
            vertexColors_[2 * i] = style.color.ToRGBAWord();
            vertexColors_[2 * i + 1] = clear.ToRGBAWord();
        }
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, vertexColors_.data());
        // Upper feather away from the top, lower feather away from the bottom.
        for (const int side : {0, 1}) {
            const double sign = side == 0 ? -1.0 : 1.0;
            for (int32_t i = 0; i < n; ++i) {
                // Side 0 reads each point's top vertex and side 1 its bottom vertex.
                const float x = v[4 * i + 2 * side], y = v[4 * i + 2 * side + 1];
                featherVertices_[4 * i] = x;
                featherVertices_[4 * i + 1] = y;
                featherVertices_[4 * i + 2] = float(x + sign * lineNormals_[i].x);
                featherVertices_[4 * i + 3] = float(y + sign * lineNormals_[i].y);
            }
            DrawArrays(GL_TRIANGLE_STRIP, featherVertices_, 2 * n);
        }
        gl.DisableClientState(GL_COLOR_ARRAY);
        SetColor(style.color);
        DrawArrays(GL_TRIANGLE_STRIP, vertices_, 2 * n);
    });
}

// Each point pairs with the baseline at the same x, which fills the area between the curve and the
// baseline; the offset moves the baseline too.
void MDrawerOpenGL::PaintHorizontalGraph(const MList<MPointDouble>& points, int32_t baseline, MColor color,
                                         MColorOp op, const MPoint& offset)
{
    const int32_t n = points.GetCount();
    if (n < 3)
        return;
    Grow(vertices_, size_t(n) * 4);
    for (int32_t i = 0; i < n; ++i) {
        const auto x = float(points.GetItem(i).x + offset.x);
        vertices_[4 * i] = x;
        vertices_[4 * i + 1] = float(points.GetItem(i).y + offset.y);
        vertices_[4 * i + 2] = x;
        vertices_[4 * i + 3] = float(baseline + offset.y);
    }
    Prepare(color, op);
    DrawArrays(GL_TRIANGLE_STRIP, vertices_, 2 * n);
}

// Only the upper list is checked for three points; a shorter lower list cuts the strip down to its
// own length.
void MDrawerOpenGL::PaintHorizontalGraph(const MList<MPointDouble>& upper, const MList<MPointDouble>& lower,
                                         MColor color, MColorOp op, const MPoint& offset)
{
    if (upper.GetCount() < 3)
        return;
    // Pairs exist only as far as both curves reach.
    const int32_t n = std::min(upper.GetCount(), lower.GetCount());
    Grow(vertices_, size_t(n) * 4);
    for (int32_t i = 0; i < n; ++i) {
        vertices_[4 * i] = float(upper.GetItem(i).x + offset.x);
        vertices_[4 * i + 1] = float(upper.GetItem(i).y + offset.y);
        vertices_[4 * i + 2] = float(lower.GetItem(i).x + offset.x);
        vertices_[4 * i + 3] = float(lower.GetItem(i).y + offset.y);
    }
    Prepare(color, op);
    DrawArrays(GL_TRIANGLE_STRIP, vertices_, 2 * n);
}

// The blend is always alpha blending, with no op parameter.
void MDrawerOpenGL::SetPixel(const MPoint& point, MColor color)
{
    const GLFunctions& gl = GL();
    ApplyClip();
    SetColor(color);
    SetBlendMode(MColorOp::Alphablend);
    gl.Begin(GL_POINTS);
    gl.Vertex2i(point.x, point.y);
    gl.End();
}
