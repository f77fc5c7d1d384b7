// The textured style's sliders and rotaries: their geometry, painting and
// content rectangles, and the control borders and outer sizes by type.

#include "ui/style/MTexturedStyle.h"

#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "ui/control/MControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// --- Sliders and rotaries ----------------------------------------------------

MSliderGeometry MTexturedStyle::GetSliderGeometry(MControl* control, int32_t type, MRect track)
{
    // The element's settings are looked up by control type.
    const MSliderElement& e = GetSlider(type);
    MSliderGeometry g;
    // An inverted rectangle means there is no value button; callers test it with IsEmpty.
    g.valueButton = MRect(0, 0, -1, -1);
    // The button is cut from the track's right end only when the element enables it, the control
    // has flag 89, and the track is at least 1.3 button widths. For example, w = 20 needs a track
    // 26 pixels wide, while 25 pixels leaves no button. The button spans track.x2 - w to track.x2,
    // and the track then ends one pixel left of it.
    if (e.enableValueButton && control->GetFlag(89)) {
        const int32_t w = e.valueButton.GetSize().x;
        if (track.x2 - track.x1 + 1 >= 1.3 * w) {
            g.valueButton = track;
            g.valueButton.x1 = track.x2 - w;
            track.x2 = g.valueButton.x1 - 1;
        }
    }
    // start and end bound the span that values map onto. The border, half the pointer width and
    // the value border are each taken off both ends, so a centred pointer stays inside the track.
    track.x1 += e.borderSize;
    track.x2 -= e.borderSize;
    g.start = track.x1;
    g.end = track.x2;
    if (e.enablePointer) {
        MPoint p = e.pointer.GetSize();
        const int32_t h = track.y2 - track.y1 + 1;
        // A pointer shorter than the track is stretched to the track height. With resizePointer.x
        // set, its width is scaled to match: a 9x10 pointer on a 20-pixel track gives
        // ((9+1)*20-1)/10 = 19 wide and 20 high.
        if (e.resizePointer.y != 0 && p.y < h) {
            if (e.resizePointer.x != 0)
                p.x = ((p.x + 1) * h - 1) / p.y;
            p.y = h;
        }
        g.pointerSize = p;
        g.start += p.x / 2;
        g.end -= p.x / 2;
    }
    g.start += e.valueBorderSize;
    g.end -= e.valueBorderSize;
    g.track = track;
    return g;
}

double MTexturedStyle::GetTrackerPosition(MControl* control, int32_t position)
{
    const MSliderGeometry g = GetSliderGeometry(control, Of(Type::Tracker), control->GetBounds());
    // A track without length has every point at its start.
    if (g.end == g.start)
        return 0.0;
    // The result is not clamped, so points beyond the ends give values below 0 or above 1. For
    // example, with start 10 and end 110, position 60 gives 0.5.
    return double(position - g.start) / double(g.end - g.start);
}

MRect MTexturedStyle::GetTrackerValueButtonRect(MControl* control)
{
    // The result is empty when the tracker shows no value button.
    return GetSliderGeometry(control, Of(Type::Tracker), control->GetBounds()).valueButton;
}

bool MTexturedStyle::PaintSlider(MControl* control, MDrawer& drawer, double a, double b, bool hasValue,
                                 bool hasMaximum)
{
    const int32_t type = control->GetControlType();
    const MSliderElement& e = GetSlider(type);
    const MDrawState state = control->GetDrawState();
    MSliderGeometry g;
    MRect r;
    int32_t xa = 0, xb = 0;
    {
        // The clip scope lives only for this block, so the pointers below are painted after it has
        // ended.
        MDrawerClipScope clip(&drawer);
        const MRect saved = drawer.GetClipRect();
        g = GetSliderGeometry(control, type, control->GetBounds());
        r = g.track;
        // A position of NoPosition leaves its end at the matching track edge.
        xa = r.x1;
        xb = r.x2;
        if (!g.valueButton.IsEmpty())
            e.valueButton.Paint(drawer, g.valueButton, state);
        // A fraction maps to start + trunc(n * fraction). For example, start 10, end 110 and a =
        // 0.5 give n = 99 and xa = 10 + 49 = 59.
        const int32_t n = g.end - g.start - 1;
        if (a != NoPosition)
            xa = g.start + int32_t(std::trunc(n * a));
        if (b != NoPosition)
            xb = g.start + int32_t(std::trunc(n * b));
        // Without pointer resizing, the track image keeps its own height and is centred
        // vertically. For rows 0..19 and an 8-pixel image, y1 = (0+1+19-8)/2 = 6 and y2 = 13.
        if (e.enablePointer && e.resizePointer.y == 0) {
            const int32_t h = e.image.GetSize().y;
            r.y1 = (r.y1 + 1 + r.y2 - h) / 2;
            r.y2 = r.y1 + h - 1;
        }
        // With an overlay, the whole track image is painted under the selector. Otherwise it is
        // painted only left of xa and right of xb, each part clipped to the caller's clip, so the
        // selected span is not overdrawn.
        if (e.selectorOverlay != 0) {
            e.image.Paint(drawer, r, state);
        } else {
            if (xa > saved.x1) {
                clip.SetClip(MRect(r.x1, r.y1, xa - 1, r.y2).GetIntersection(saved), false);
                if (!clip.IsEmpty())
                    e.image.Paint(drawer, r, state);
            }
            if (xb < saved.x2) {
                clip.SetClip(MRect(xb + 1, r.y1, r.x2, r.y2).GetIntersection(saved), false);
                if (!clip.IsEmpty())
                    e.image.Paint(drawer, r, state);
            }
        }
        // The selector covers xa..xb, clipped to the clip saved before the block.
        clip.SetClip(MRect(xa, r.y1, xb, r.y2).GetIntersection(saved), false);
        if (!clip.IsEmpty())
            e.selector.Paint(drawer, r, state);
    }
    // The method returns true when the element has no pointer and false after painting pointers.
    if (!e.enablePointer)
        return true;
    // The pointers are painted after control->Paint, so they are drawn over whatever it paints.
    control->Paint(drawer);
    const MPoint p = g.pointerSize;
    // Each pointer uses the size from the geometry, is centred vertically on the track and is
    // centred horizontally on its x.
    const int32_t y1 = (r.y1 + 1 + r.y2 - p.y) / 2;
    const auto pointerAt = [&](int32_t x) {
        e.pointer.Paint(drawer, MRect(x - p.x / 2, y1, x - p.x / 2 + p.x - 1, y1 + p.y - 1), state);
    };
    if (hasValue)
        pointerAt(xb);
    if (hasMaximum)
        pointerAt(xa);
    return false;
}

MRect MTexturedStyle::GetRotaryContentRect(MControl* control)
{
    const int32_t type = control->GetControlType();
    const MRotaryElement& e = GetRotary(type);
    // The rotary occupies a strip as high as the scaled texture, centred vertically in the bounds.
    // For bounds 0..39 and s = 24, the strip is rows 8..31.
    const int32_t s = ScaleY(e.image.GetTextureSize().y);
    MRect q = control->GetBounds();
    q.y1 = (q.y1 + 1 + q.y2 - s) / 2;
    q.y2 = q.y1 + s - 1;
    // With a value button, the knob square on the left is skipped and the content lies to its
    // right.
    if (e.enableValueButton)
        q.x1 += s - 1;
    const MPoint border = GetControlBorders(type, 0);
    const int32_t bx = ScaleX(border.x), by = ScaleY(border.y);
    return MRect(q.x1 + bx, q.y1 + by, q.x2 - bx, q.y2 - by);
}

void MTexturedStyle::PaintRotary(MControl* control, MDrawer& drawer, double v)
{
    const int32_t type = control->GetControlType();
    // The element is taken as non-const because frameValue is written below.
    MRotaryElement& e = type == Of(Type::Knob) ? knob_ : rotator_;
    const MDrawState state = control->GetDrawState();
    const MPoint f = e.image.GetTextureSize();
    const int32_t s = ScaleY(f.y);
    MRect r = control->GetBounds();
    r.y1 = (r.y1 + 1 + r.y2 - s) / 2;
    r.y2 = r.y1 + s - 1;
    MRect k = r;
    // The knob square k sits at the left edge when there is a value button, and is centred
    // horizontally otherwise.
    if (e.enableValueButton) {
        k.x2 = r.x1 + s - 1;
    } else {
        k.x1 = (r.x1 + 1 + r.x2 - s) / 2;
        k.x2 = k.x1 + s - 1;
    }
    const MPoint m((k.x1 + k.x2) / 2, (k.y1 + k.y2) / 2);
    // v = 0 starts at baseAngle - pi/2, and the sweep covers a full turn less twice baseAngle. At
    // v = 0.5 the angle is pi/2 for any baseAngle, so dx = 0 and dy = -1, which points toward
    // smaller y.
    const double angle = (2 * std::numbers::pi - 2 * e.baseAngle) * v + e.baseAngle - std::numbers::pi / 2;
    const double dx = -std::cos(angle), dy = -std::sin(angle);
    if (e.enableValueButton) {
        const int32_t vh = ScaleY(e.valueButton.GetTextureSize().y);
        // The value button is centred on the knob's middle row, moved by valueButtonOffset, and
        // runs from past the knob to the right of the bounds.
        const int32_t y = m.y + e.valueButtonOffset.y - vh / 2;
        e.valueButton.Paint(drawer, MRect(k.x2 + e.valueButtonOffset.x, y, r.x2, y + vh - 1), state);
    }
    MPoint fitted = f;
    const int32_t kw = k.x2 - k.x1 + 1, kh = k.y2 - k.y1 + 1;
    // The texture is scaled to fit inside k while keeping its aspect ratio. For example, a 48x48
    // texture in a 24x24 square gives factor 0.5 and 24x24. Zero sizes keep the texture size and
    // avoid dividing by zero.
    if (kw > 0 && kh > 0 && f.x != 0 && f.y != 0) {
        const double factor = 1.0 / std::max(double(f.x) / kw, double(f.y) / kh);
        fitted = MPoint(int32_t(f.x * factor), int32_t(f.y * factor));
    }
    // The element keeps the value being painted in frameValue before its image is painted.
    e.frameValue = v;
    e.image.Paint(drawer, MRect(k.x1, m.y - fitted.y / 2, k.x2, m.y - fitted.y / 2 + fitted.y - 1), state);
    if (e.enablePointer) {
        const MPoint sel = e.selector.GetTextureSize();
        // The selector's centre lies along the pointer direction at half the fitted size, scaled
        // by selectorRatio, and is truncated at each step. The selector texture is centred on that
        // point.
        auto ox = int32_t(std::trunc((fitted.x / 2) * dx));
        auto oy = int32_t(std::trunc((fitted.y / 2) * dy));
        ox = int32_t(std::trunc(ox * e.selectorRatio));
        oy = int32_t(std::trunc(oy * e.selectorRatio));
        const MPoint t(m.x + ox - sel.x / 2, m.y + oy - sel.y / 2);
        e.selector.Paint(drawer, MRect(t.x, t.y, t.x + sel.x - 1, t.y + sel.y - 1), state);
    }
}

// --- Geometry ----------------------------------------------------------------

MPoint MTexturedStyle::GetControlBorders(int32_t type, int32_t)
{
    // A type outside the table has zero borders.
    return type >= 0 && type < TypeCount ? looks_[type].border : MPoint();
}

void MTexturedStyle::ComputeControlRects(MControl* control, MRect& clientRect, MRect& layoutArea)
{
    const int32_t type = control->GetControlType();
    bool done = false;
    // For a tracker with a visible value button, both rectangles become the button. For rotators
    // and knobs they become the content rect. Every other case, including an empty button, uses
    // the base style.
    if (type == Of(Type::Tracker) && tracker_.enableValueButton && control->GetFlag(89)) {
        const MRect button = GetTrackerValueButtonRect(control);
        if (!button.IsEmpty()) {
            clientRect = layoutArea = button;
            done = true;
        }
    } else if (type == Of(Type::Rotator) || type == Of(Type::Knob)) {
        clientRect = layoutArea = GetRotaryContentRect(control);
        done = true;
    }
    if (!done)
        MBaseStyle::ComputeControlRects(control, clientRect, layoutArea);
    // Only types in the table have a content offset. Both rectangles are shifted by it, keeping
    // their sizes.
    if (type < 0 || type >= TypeCount)
        return;
    const MPoint o = looks_[type].contentOffset;
    clientRect = MRect(clientRect.x1 + o.x, clientRect.y1 + o.y, clientRect.x2 + o.x, clientRect.y2 + o.y);
    layoutArea = MRect(layoutArea.x1 + o.x, layoutArea.y1 + o.y, layoutArea.x2 + o.x, layoutArea.y2 + o.y);
}

MPoint MTexturedStyle::ComputeOuterSize(MControl* control, int32_t clientX, int32_t clientY,
                                        int32_t borderKind)
{
    const int32_t type = control->GetControlType();
    // Rotators and knobs are sized here; every other type goes to the base style.
    if (type != Of(Type::Rotator) && type != Of(Type::Knob))
        return MBaseStyle::ComputeOuterSize(control, clientX, clientY, borderKind);
    const MRotaryElement& e = GetRotary(type);
    const MPoint border = GetControlBorders(type, 0);
    const int32_t bx = ScaleX(border.x), by = ScaleY(border.y);
    const int32_t s = ScaleY(e.image.GetTextureSize().y);
    // The value button's knob square adds s to the width, and the height is never below s. For
    // example, s = 24, client 10x8 and borders 2,2 give (10+4+24, max(24, 12)) = (38, 24).
    if (e.enableValueButton)
        return MPoint(clientX + 2 * bx + s, std::max(s, clientY + 2 * by));
    return MPoint(std::max(s, clientX + 2 * bx), std::max(s, clientY + 2 * by));
}
