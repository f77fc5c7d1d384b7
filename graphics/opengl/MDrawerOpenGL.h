#pragma once

#include "foundation/containers/MList.h"
#include "foundation/text/MString.h"
#include "graphics/drawer/MDrawer.h"
#include "platform/opengl/GLFunctions.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class MOpenGLTexture;

// The drawer of one window that paints through OpenGL. Initialize opens the
// window's context, which shares its textures with one hidden shared context;
// PrepareWindow sets up an off-screen framebuffer when the driver offers one,
// so the previous frame survives a partial repaint. Primitives draw only
// between BeginPaint and EndPaint, where the context is current; no context
// stays current outside those operations. GUI thread only.
class MDrawerOpenGL : public MDrawer {
public:
    MDrawerOpenGL();
    ~MDrawerOpenGL() override;

    // Opens the context of the window; false with the reason in GetLastError.
    bool Initialize(platform::window::WindowHandle window);
    bool HasContext() const { return renderContext_ != nullptr; }
    // Once per window after Initialize.
    void PrepareWindow();
    // What the window's framebuffer flag is to hold after PrepareWindow and
    // each BeginPaint: true when the drawer draws straight into the back
    // buffer, false when into its framebuffer (the previous frame survives).
    bool DrawsIntoBackBuffer() const { return drawsIntoBackBuffer_; }
    uint32_t MakeCurrent();
    void ReleaseCurrent();
    void BeginPaint(const MPoint& clientSize);
    void EndPaint();
    // The window's current picture, top row first, every alpha 255.
    void GetScreenShot(MBitmap* target);
    void Release();
    const MString& GetLastError() const { return lastError_; }
    uint32_t GetFramebuffer() const { return framebuffer_; }
    MPoint GetFramebufferSize() const { return framebufferSize_; }

    // Process-wide state.
    static bool HasSharedContext();
    static int32_t GetMaxTextureSize();
    static bool HasExactTextureSizes();
    static void SetExactTextureSizes(bool exact);

    void SetBlendMode(MColorOp op);
    void DrawTexture(const MRect& dst, const MRect& textureRect, MOpenGLTexture* texture, MColorOp op);
    void ApplyClip();

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    MRect GetClipRect() override;
    void SetClipRect(const MRect& clip) override;
    void PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override;
    void BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op) override;
    void AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op) override;
    void StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override;
    void StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override;
    void StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override;
    void AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                        MColorOp op) override;
    void PolyLineAddPoint(const MPoint& point, const MLineStyle& style) override;
    void Line(const MPoint& from, const MPoint& to, const MLineStyle& style) override;
    void PolyLineAddPoint(const MPointDouble& point, const MLineStyle& style) override;
    void Line(const MPointDouble& from, const MPointDouble& to, const MLineStyle& style) override;
    void PolyLineEnd() override;
    void Rectangle(MRect r, MColor color, MColorOp op) override;
    void FillRectangle(MRect r, MColor color, MColorOp op) override;
    void FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op) override;
    void RoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op) override;
    void FillRoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op) override;
    void Circle(MPoint centre, int32_t radius, MColor color, MColorOp op) override;
    void FillCircle(MPoint centre, int32_t radius, MColor color, MColorOp op) override;
    void FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op) override;
    void PolyLine(const MList<MPoint>& points, const MLineStyle& style, const MPoint& offset) override;
    void PolyLine(const MList<MPointDouble>& points, const MLineStyle& style, const MPoint& offset) override;
    void FillPolygon(const MList<MPoint>& points, MColor color, MColorOp op, const MPoint& offset) override;
    void FillPolygon(const MList<MPointDouble>& points, MColor color, MColorOp op,
                     const MPoint& offset) override;
    void PaintHorizontalPolyLine(const MList<MPointDouble>& points, const MLineStyle& style,
                                 const MPoint& offset) override;
    void PaintHorizontalGraph(const MList<MPointDouble>& points, int32_t baseline, MColor color, MColorOp op,
                              const MPoint& offset) override;
    void PaintHorizontalGraph(const MList<MPointDouble>& upper, const MList<MPointDouble>& lower,
                              MColor color, MColorOp op, const MPoint& offset) override;
    void SetPixel(const MPoint& point, MColor color) override;

    // The work tables, readable for checks: the quarter circle of n points of
    // radius r, from the centre or from the corner of a round rectangle.
    void MakeQuarterCircle(int32_t n, double radius, bool fromCorner);
    const std::vector<double>& GetArcX() const { return arcX_; }
    const std::vector<double>& GetArcY() const { return arcY_; }
    // The per-point offsets of a thick line of half width h.
    void MakeLineNormals(const MList<MPointDouble>& points, const MPoint& offset, double h);
    const std::vector<MPointDouble>& GetLineNormals() const { return lineNormals_; }

private:
    const platform::opengl::GLFunctions& GL() const;
    bool UpdateFramebuffer();
    // The colour of the vertices that follow.
    void SetColor(MColor color);
    // Clip, colour and blend function of a filled shape.
    void Prepare(MColor color, MColorOp op);
    void ApplyLineStyle(const MLineStyle& style);
    void Vertex(const MPoint& point);
    void Vertex(const MPointDouble& point);
    template <typename Point>
    void AddPolyLinePoint(const Point& point, const MLineStyle& style);
    template <typename Point>
    void DrawLine(const Point& from, const Point& to, const MLineStyle& style);
    // A bitmap blit: the texture of srcRect (which it may rewrite) drawn from
    // textureRect, or from srcRect when none is given.
    void DrawBitmap(const MRect& dst, MBitmap* src, MRect srcRect, bool repeat,
                    const std::optional<MRect>& textureRect, uint8_t alpha, MColorOp op);
    // The round rectangle's outline into vertices_; the point count.
    int32_t MakeRoundRectangleOutline(const MRect& r, int32_t radius);
    // A circle's ring of 4n + 4 points around the centre into the list.
    int32_t MakeRing(std::vector<float>& list, MPoint centre, int32_t n, double radius);
    void DrawArrays(uint32_t mode, const std::vector<float>& list, int32_t count);
    // Draws the vertices that makeVertices puts into vertices_ (it returns their
    // count) as an outline (GL_LINE_LOOP) or a filled polygon, inside the drawing boundary.
    void DrawShape(const char* function, uint32_t mode, MColor color, MColorOp op,
                   const std::function<int32_t()>& makeVertices);
    void Grow(std::vector<float>& list, size_t floats);

    platform::window::WindowHandle window_ = nullptr;
    platform::opengl::GLSurfaceHandle deviceContext_ = nullptr;
    platform::opengl::GLContextHandle renderContext_ = nullptr;
    MPoint size_;
    bool drawsIntoBackBuffer_ = true;
    MRect clip_;
    bool clipChanged_ = false;
    int32_t polyLinePointCount_ = 0;
    uint32_t framebuffer_ = 0;
    uint32_t framebufferTexture_ = 0;
    MPoint framebufferSize_;
    std::vector<double> arcX_;
    std::vector<double> arcY_;
    std::vector<MPointDouble> lineNormals_;
    std::vector<float> vertices_;
    std::vector<float> featherVertices_;
    std::vector<uint32_t> vertexColors_;
    MString lastError_;
};

// Releases the shared context, its surface and the hidden window at the end
// of the windows module, after its windows are gone.
void MDrawerOpenGLReleaseShared();
