#include "graphics/opengl/MDrawerOpenGL.h"

#include "foundation/core/MException.h"
#include "foundation/core/MMemory.h"
#include "foundation/core/MNumeric.h"
#include "foundation/system/MBackgroundWindow.h"
#include "foundation/text/MTranslation.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawingBoundary.h"
#include "graphics/font/MTextLayout.h"
#include "graphics/opengl/MOpenGLTexture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using namespace platform::opengl;

namespace {

// What every OpenGL drawer of the process shares.
struct SharedState {
    platform::window::WindowHandle hiddenWindow = nullptr;
    GLSurfaceHandle surface = nullptr;
    bool pixelFormatChosen = false;
    GLContextHandle context = nullptr;
    int32_t maxTextureSize = 0;
    bool exactTextureSizes = true;
};
SharedState shared;

static_assert(sizeof(MPointDouble) == 2 * sizeof(double));

void SetColor(const GLFunctions& gl, MColor c) { gl.Color4ub(c.r, c.g, c.b, c.a); }

// Normalises in place, as the vector layer does for one vector.
MPointDouble Unit(MPointDouble d)
{
    MVectorNormalize2D(&d.x, &d.x, 1);
    return d;
}

} // namespace

MDrawerOpenGL::MDrawerOpenGL() : clip_(0, 0, -1, -1) {}

MDrawerOpenGL::~MDrawerOpenGL() { Release(); }

const GLFunctions& MDrawerOpenGL::GL() const { return GetGLBackend().Functions(); }

bool MDrawerOpenGL::HasSharedContext() { return shared.context != nullptr; }
int32_t MDrawerOpenGL::GetMaxTextureSize() { return shared.maxTextureSize; }
bool MDrawerOpenGL::HasExactTextureSizes() { return shared.exactTextureSizes; }
void MDrawerOpenGL::SetExactTextureSizes(bool exact) { shared.exactTextureSizes = exact; }

bool MDrawerOpenGL::Initialize(platform::window::WindowHandle window)
{
    lastError_ = MString();
    try {
        GLBackend& backend = GetGLBackend();
        std::string error;
        const auto fail = [&](const MString& literal) {
            throw MException(MString(), TranslateText(literal) + MString::FromUTF8(error), 0);
        };
        if (!backend.LoadLibrary(error))
            fail("Error opening OpenGL library. ");
        if (!shared.context) {
            if (!shared.hiddenWindow)
                shared.hiddenWindow = CreateTemporaryBackgroundWindow();
            if (!shared.surface) {
                shared.surface = backend.OpenSharedSurface(shared.hiddenWindow, error);
                if (!shared.surface)
                    fail("Error creating global device context. ");
            }
            if (!shared.pixelFormatChosen) {
                if (!backend.ChoosePixelFormat(shared.surface, error))
                    fail("Error retrieving OpenGL pixel format. ");
                shared.pixelFormatChosen = true;
            }
            if (!backend.SetSharedPixelFormat(shared.surface, error))
                fail("Error initializing global device context. ");
            shared.context = backend.CreateSharedContext(shared.surface, error);
            if (!shared.context)
                fail("Error creating global OpenGL context. ");
        }
        window_ = window;
        deviceContext_ = backend.OpenWindowSurface(window, error);
        if (!deviceContext_ || !backend.SetWindowPixelFormat(deviceContext_, error))
            fail("Error initializing OpenGL pixel format. ");
        renderContext_ = backend.CreateContext(deviceContext_, shared.context, error);
        if (!renderContext_)
            fail("Error creating OpenGL context. ");
        if (!backend.ShareLists(shared.context, renderContext_, error))
            fail("Error joining OpenGL context to global. ");
        return true;
    } catch (const MException& e) {
        lastError_ = e.GetMessage();
    } catch (...) {
        lastError_ = TranslateText("Fatal GPU driver malfunction.");
    }
    return false;
}

uint32_t MDrawerOpenGL::MakeCurrent()
{
    if (!renderContext_)
        return GL_NO_ERROR;
    GetGLBackend().MakeCurrent(deviceContext_, renderContext_);
    return GL().GetError();
}

void MDrawerOpenGL::ReleaseCurrent()
{
    if (!renderContext_)
        return;
    const GLFunctions& gl = GL();
    gl.GetError();
    if (framebuffer_)
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    GetGLBackend().ReleaseCurrent();
}

void MDrawerOpenGL::PrepareWindow()
{
    if (!renderContext_)
        return;
    GLBackend& backend = GetGLBackend();
    const GLFunctions& gl = GL();
    MakeCurrent();
    GLint maximum = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    shared.maxTextureSize = maximum;
    if (maximum <= 2048)
        shared.exactTextureSizes = false;
    if (backend.InitExtensions()) {
        drawsIntoBackBuffer_ = true;
        if (maximum > 4096 && backend.HasFramebufferObjects()) {
            gl.GetError();
            gl.GenFramebuffers(1, &framebuffer_);
            if (gl.GetError() != GL_NO_ERROR) {
                framebuffer_ = 0;
            } else {
                gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
                gl.GenTextures(1, &framebufferTexture_);
                if (gl.GetError() != GL_NO_ERROR) {
                    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
                    gl.DeleteFramebuffers(1, &framebuffer_);
                    framebuffer_ = 0;
                    framebufferTexture_ = 0;
                } else {
                    gl.BindTexture(GL_TEXTURE_2D, framebufferTexture_);
                    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                    drawsIntoBackBuffer_ = !UpdateFramebuffer();
                }
            }
        }
    }
    ReleaseCurrent();
}

bool MDrawerOpenGL::UpdateFramebuffer()
{
    if (!framebuffer_)
        return false;
    const GLFunctions& gl = GL();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    MPoint wanted = size_;
    if (!shared.exactTextureSizes)
        wanted = MPoint(std::max(MRoundUpToPowerOfTwo(size_.x), 64),
                        std::max(MRoundUpToPowerOfTwo(size_.y), 64));
    if (wanted == framebufferSize_)
        return true;
    framebufferSize_ = wanted;
    gl.BindTexture(GL_TEXTURE_2D, framebufferTexture_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, wanted.x, wanted.y, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebufferTexture_, 0);
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &buffer);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    // The objects are deleted as they are forgotten: they would outlive the window.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteTextures(1, &framebufferTexture_);
    gl.DeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    framebufferTexture_ = 0;
    return false;
}

void MDrawerOpenGL::BeginPaint(const MPoint& clientSize)
{
    if (!renderContext_)
        return;
    GLBackend& backend = GetGLBackend();
    const GLFunctions& gl = GL();
    backend.ResizeSurface(deviceContext_, clientSize.x, clientSize.y);
    backend.MakeCurrent(deviceContext_, renderContext_);
    size_ = clientSize;
    drawsIntoBackBuffer_ = !UpdateFramebuffer();
    clip_ = MRect(0, 0, size_.x - 1, size_.y - 1);
    clipChanged_ = true;
    ApplyClip();
    gl.Viewport(0, 0, size_.x, size_.y);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0, size_.x, size_.y, 0, 0, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Translatef(0.5f, 0.5f, 0);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_POLYGON_SMOOTH);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_POINT_SMOOTH);
    gl.Enable(GL_LINE_SMOOTH);
    gl.Enable(GL_TEXTURE_2D);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
}

void MDrawerOpenGL::EndPaint()
{
    if (!renderContext_)
        return;
    const GLFunctions& gl = GL();
    if (framebuffer_) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        clip_ = MRect(0, 0, size_.x - 1, size_.y - 1);
        clipChanged_ = true;
        ApplyClip();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.BlendFunc(GL_ONE, GL_ZERO);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_BLEND);
        gl.Color4ub(255, 255, 255, 255);
        // The texture's rows run bottom-up: its top is at t.
        const float s = float(size_.x) / float(framebufferSize_.x);
        const float t = float(size_.y) / float(framebufferSize_.y);
        gl.BindTexture(GL_TEXTURE_2D, framebufferTexture_);
        gl.Begin(GL_QUADS);
        gl.TexCoord2f(0, t);
        gl.Vertex2f(0, 0);
        gl.TexCoord2f(s, t);
        gl.Vertex2f(float(size_.x), 0);
        gl.TexCoord2f(s, 0);
        gl.Vertex2f(float(size_.x), float(size_.y));
        gl.TexCoord2f(0, 0);
        gl.Vertex2f(0, float(size_.y));
        gl.End();
        gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    gl.Flush();
    GetGLBackend().SwapBuffers(deviceContext_);
    GetGLBackend().ReleaseCurrent();
}

void MDrawerOpenGL::GetScreenShot(MBitmap* target)
{
    target->SetSize(size_);
    if (target->IsEmpty() || !renderContext_)
        return;
    const GLFunctions& gl = GL();
    MakeCurrent();
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, size_.x, size_.y, GL_BGRA, GL_UNSIGNED_BYTE, target->GetData());
    ReleaseCurrent();
    target->MakeOpaque();
    target->FlipVertical();
}

void MDrawerOpenGL::Release()
{
    size_ = MPoint(0, 0);
    GLBackend& backend = GetGLBackend();
    // The framebuffer's texture lives in the shared group and would outlive
    // the window: both objects go while the window's context is current.
    if (renderContext_ && (framebuffer_ || framebufferTexture_)) {
        backend.MakeCurrent(deviceContext_, renderContext_);
        const GLFunctions& gl = GL();
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteTextures(1, &framebufferTexture_);
        gl.DeleteFramebuffers(1, &framebuffer_);
        backend.ReleaseCurrent();
    }
    framebuffer_ = 0;
    framebufferTexture_ = 0;
    framebufferSize_ = MPoint(0, 0);
    if (renderContext_)
        backend.DeleteContext(renderContext_);
    renderContext_ = nullptr;
    if (deviceContext_)
        backend.CloseSurface(deviceContext_);
    deviceContext_ = nullptr;
    window_ = nullptr;
}

void MDrawerOpenGLReleaseShared()
{
    GLBackend& backend = GetGLBackend();
    if (shared.context) {
        backend.ReleaseCurrent();
        backend.DeleteContext(shared.context);
    }
    if (shared.surface)
        backend.CloseSurface(shared.surface);
    DestroyTemporaryBackgroundWindow(shared.hiddenWindow);
    shared.context = nullptr;
    shared.surface = nullptr;
    shared.hiddenWindow = nullptr;
    shared.pixelFormatChosen = false;
}

// --- Drawing --------------------------------------------------------------

int32_t MDrawerOpenGL::GetWidth() { return size_.x; }
int32_t MDrawerOpenGL::GetHeight() { return size_.y; }
MRect MDrawerOpenGL::GetClipRect() { return clip_; }

void MDrawerOpenGL::SetClipRect(const MRect& clip)
{
    if (clip == clip_)
        return;
    clip_ = clip;
    clipChanged_ = true;
}

void MDrawerOpenGL::ApplyClip()
{
    if (!clipChanged_)
        return;
    clipChanged_ = false;
    // An empty clip is a box of no pixels: a negative size would be refused
    // and leave the previous box in force.
    GL().Scissor(clip_.x1, size_.y - clip_.y2 - 1, std::max(clip_.GetWidth(), 0),
                 std::max(clip_.GetHeight(), 0));
}

void MDrawerOpenGL::SetBlendMode(MColorOp op)
{
    GLenum source = GL_SRC_ALPHA;
    GLenum destination = GL_ONE_MINUS_SRC_ALPHA;
    switch (op) {
    case MColorOp::Modulate:
        source = GL_ZERO;
        destination = GL_SRC_COLOR;
        break;
    case MColorOp::Copy:
        source = GL_ONE;
        destination = GL_ZERO;
        break;
    case MColorOp::Invert:
        source = GL_ONE_MINUS_DST_COLOR;
        destination = GL_ZERO;
        break;
    case MColorOp::Add:
        destination = GL_ONE;
        break;
    case MColorOp::Subtract:
        source = GL_ZERO;
        destination = GL_ONE_MINUS_SRC_COLOR;
        break;
    default:
        break;
    }
    GL().BlendFunc(source, destination);
}

void MDrawerOpenGL::DrawTexture(const MRect& dst, const MRect& textureRect, MOpenGLTexture* texture,
                                MColorOp op)
{
    if (!texture)
        return;
    const GLFunctions& gl = GL();
    ApplyClip();
    SetBlendMode(op);
    const double sx = texture->GetScaleX() / texture->GetImageSize().x;
    const double sy = texture->GetScaleY() / texture->GetImageSize().y;
    const auto u1 = float(textureRect.x1 * sx);
    const auto v1 = float(textureRect.y1 * sy);
    const auto u2 = float((textureRect.x2 + 1) * sx);
    const auto v2 = float((textureRect.y2 + 1) * sy);
    const float x1 = float(dst.x1) - 0.5f;
    const float y1 = float(dst.y1) - 0.5f;
    const float x2 = float(dst.x2) + 0.5f;
    const float y2 = float(dst.y2) + 0.5f;
    gl.BindTexture(GL_TEXTURE_2D, texture->GetName());
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(u1, v1);
    gl.Vertex2f(x1, y1);
    gl.TexCoord2f(u2, v1);
    gl.Vertex2f(x2, y1);
    gl.TexCoord2f(u2, v2);
    gl.Vertex2f(x2, y2);
    gl.TexCoord2f(u1, v2);
    gl.Vertex2f(x1, y2);
    gl.End();
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

void MDrawerOpenGL::DrawBitmap(const MRect& dst, MBitmap* src, MRect srcRect, bool repeat,
                               const std::optional<MRect>& textureRect, uint8_t alpha, MColorOp op)
{
    MDrawingBoundary("MDrawerOpenGL::DrawBitmap", [&] {
        MOpenGLTexture* texture = MOpenGLTexture::Get(src, srcRect, repeat);
        GL().Color4ub(255, 255, 255, alpha);
        DrawTexture(dst, textureRect ? *textureRect : srcRect, texture, op);
    });
}

void MDrawerOpenGL::PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    DrawBitmap(dst, src, srcRect, true, MRect(0, 0, dst.GetWidth() - 1, dst.GetHeight() - 1), alpha, op);
}

void MDrawerOpenGL::BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op)
{
    dst.x2 = std::min(dst.x2, dst.x1 + src->GetWidth() - srcPos.x - 1);
    dst.y2 = std::min(dst.y2, dst.y1 + src->GetHeight() - srcPos.y - 1);
    if (dst.IsEmpty())
        return;
    const MRect sourceRect(srcPos.x, srcPos.y, srcPos.x + dst.GetWidth() - 1, srcPos.y + dst.GetHeight() - 1);
    DrawBitmap(dst, src, sourceRect, false, std::nullopt, alpha, op);
}

void MDrawerOpenGL::AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op)
{
    MDrawingBoundary("MDrawerOpenGL::AlphaMask", [&] {
        if (dst.GetIntersection(clip_).IsEmpty())
            return;
        dst.x2 = std::min(dst.x2, dst.x1 + mask->GetWidth() - srcPos.x - 1);
        dst.y2 = std::min(dst.y2, dst.y1 + mask->GetHeight() - srcPos.y - 1);
        if (dst.IsEmpty())
            return;
        MOpenGLTexture* texture = MOpenGLTexture::GetAlphaMaskTexture(mask);
        SetColor(GL(), color);
        DrawTexture(dst,
                    MRect(srcPos.x, srcPos.y, srcPos.x + dst.GetWidth() - 1, srcPos.y + dst.GetHeight() - 1),
                    texture, op);
    });
}

void MDrawerOpenGL::StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    DrawBitmap(dst, src, srcRect, false, std::nullopt, alpha, op);
}

// Scaled across, repeated down.
void MDrawerOpenGL::StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    DrawBitmap(dst, src, srcRect, true, MRect(0, 0, srcRect.GetWidth() - 1, dst.GetHeight() - 1), alpha, op);
}

// Repeated across, scaled down.
void MDrawerOpenGL::StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    DrawBitmap(dst, src, srcRect, true, MRect(0, 0, dst.GetWidth() - 1, srcRect.GetHeight() - 1), alpha, op);
}

void MDrawerOpenGL::AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                                   MColorOp op)
{
    MDrawingBoundary("MDrawerOpenGL::AlignedTextOut", [&] {
        const MTextRun run(text, font);
        MTextLayout layout;
        layout.Begin(rect.x1, rect.y1, rect.x2, rect.y2, run, uint8_t(flags));
        MTextLayoutGlyph glyph;
        while (layout.NextGlyph(glyph)) {
            if (glyph.mask)
                AlphaMask(MRect(glyph.x, glyph.y, glyph.x + glyph.mask->GetWidth() - 1,
                                glyph.y + glyph.mask->GetHeight() - 1),
                          glyph.mask, MPoint(0, 0), color, op);
        }
    });
}

void MDrawerOpenGL::Prepare(MColor color, MColorOp op)
{
    ApplyClip();
    SetColor(GL(), color);
    SetBlendMode(op);
}

void MDrawerOpenGL::ApplyLineStyle(const MLineStyle& style)
{
    const GLFunctions& gl = GL();
    SetColor(gl, style.color);
    SetBlendMode(style.op);
    gl.LineWidth(float(style.width));
}

void MDrawerOpenGL::Vertex(const MPoint& point) { GL().Vertex2i(point.x, point.y); }
void MDrawerOpenGL::Vertex(const MPointDouble& point) { GL().Vertex2f(float(point.x), float(point.y)); }

template <typename Point>
void MDrawerOpenGL::AddPolyLinePoint(const Point& point, const MLineStyle& style)
{
    if (polyLinePointCount_ == 0) {
        ApplyClip();
        ApplyLineStyle(style);
        GL().Begin(GL_LINE_STRIP);
    } else {
        SetColor(GL(), style.color);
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
    polyLinePointCount_ = 0;
}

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
    FillRectangleGradient(r, color, color, 1, op);
}

void MDrawerOpenGL::FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op)
{
    if (r.IsEmpty())
        return;
    const GLFunctions& gl = GL();
    ApplyClip();
    SetBlendMode(op);
    const float x1 = float(r.x1) - 0.5f;
    const float y1 = float(r.y1) - 0.5f;
    const float x2 = float(r.x2) + 0.5f;
    const float y2 = float(r.y2) + 0.5f;
    // Left and right edges take the two colours for direction 1, top and bottom otherwise.
    const bool across = direction == 1;
    gl.Begin(GL_QUADS);
    SetColor(gl, from);
    gl.Vertex2f(x1, y1);
    SetColor(gl, across ? to : from);
    gl.Vertex2f(x2, y1);
    SetColor(gl, to);
    gl.Vertex2f(x2, y2);
    SetColor(gl, across ? from : to);
    gl.Vertex2f(x1, y2);
    gl.End();
}

void MDrawerOpenGL::Grow(std::vector<float>& list, size_t floats)
{
    if (list.size() < floats)
        list.resize(floats);
}

void MDrawerOpenGL::MakeQuarterCircle(int32_t n, double radius, bool fromCorner)
{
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

void MDrawerOpenGL::DrawArrays(uint32_t mode, const std::vector<float>& list, int32_t count)
{
    const GLFunctions& gl = GL();
    gl.VertexPointer(2, GL_FLOAT, 0, list.data());
    gl.DrawArrays(mode, 0, count);
}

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
        const int32_t count = MakeRing(vertices_, centre, radius, radius - 0.5);
        Prepare(color, op);
        DrawArrays(GL_POLYGON, vertices_, count);
        // The feather: inner ring in the colour, outer ring transparent,
        // alternating and closed on the first pair.
        MakeRing(featherVertices_, centre, radius, radius + 0.5);
        const int32_t strip = 2 * count + 2;
        Grow(featherVertices_, size_t(strip) * 2);
        if (vertexColors_.size() < size_t(strip))
            vertexColors_.resize(strip);
        MColor clear = color;
        clear.a = 0;
        // Spread the outer ring in place, from the end, so no pair is read after it was overwritten.
        for (int32_t i = count; i >= 0; --i) {
            const int32_t j = i % count;
            const float ox = featherVertices_[2 * j];
            const float oy = featherVertices_[2 * j + 1];
            featherVertices_[4 * i] = vertices_[2 * j];
            featherVertices_[4 * i + 1] = vertices_[2 * j + 1];
            featherVertices_[4 * i + 2] = ox;
            featherVertices_[4 * i + 3] = oy;
            vertexColors_[2 * i] = color.ToRGBAWord();
            vertexColors_[2 * i + 1] = clear.ToRGBAWord();
        }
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
        vertexColors_[2 * i] = clear.ToRGBAWord();
        vertexColors_[2 * i + 1] = style.color.ToRGBAWord();
    }
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, vertexColors_.data());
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
    SetColor(gl, style.color);
    for (int32_t i = 0; i < n; ++i) {
        const double px = points.GetItem(i).x + offset.x, py = points.GetItem(i).y + offset.y;
        const MPointDouble& m = lineNormals_[i];
        vertices_[4 * i] = float(px + m.x);
        vertices_[4 * i + 1] = float(py + m.y);
        vertices_[4 * i + 2] = float(px - m.x);
        vertices_[4 * i + 3] = float(py - m.y);
    }
    DrawArrays(GL_TRIANGLE_STRIP, vertices_, 2 * n);
}

void MDrawerOpenGL::FillPolygon(const MList<MPoint>& points, MColor color, MColorOp op, const MPoint& offset)
{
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
        MakeLineNormals(points, offset, 1.0);
        ApplyClip();
        SetBlendMode(style.op);
        Grow(featherVertices_, size_t(n) * 4);
        if (vertexColors_.size() < size_t(2 * n))
            vertexColors_.resize(2 * n);
        MColor clear = style.color;
        clear.a = 0;
        for (int32_t i = 0; i < n; ++i) {
            vertexColors_[2 * i] = style.color.ToRGBAWord();
            vertexColors_[2 * i + 1] = clear.ToRGBAWord();
        }
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, vertexColors_.data());
        // Upper feather away from the top, lower feather away from the bottom.
        for (const int side : {0, 1}) {
            const double sign = side == 0 ? -1.0 : 1.0;
            for (int32_t i = 0; i < n; ++i) {
                const float x = v[4 * i + 2 * side], y = v[4 * i + 2 * side + 1];
                featherVertices_[4 * i] = x;
                featherVertices_[4 * i + 1] = y;
                featherVertices_[4 * i + 2] = float(x + sign * lineNormals_[i].x);
                featherVertices_[4 * i + 3] = float(y + sign * lineNormals_[i].y);
            }
            DrawArrays(GL_TRIANGLE_STRIP, featherVertices_, 2 * n);
        }
        gl.DisableClientState(GL_COLOR_ARRAY);
        SetColor(gl, style.color);
        DrawArrays(GL_TRIANGLE_STRIP, vertices_, 2 * n);
    });
}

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

void MDrawerOpenGL::SetPixel(const MPoint& point, MColor color)
{
    const GLFunctions& gl = GL();
    ApplyClip();
    SetColor(gl, color);
    SetBlendMode(MColorOp::Alphablend);
    gl.Begin(GL_POINTS);
    gl.Vertex2i(point.x, point.y);
    gl.End();
}
