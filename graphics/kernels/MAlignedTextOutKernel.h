#pragma once

#include "foundation/text/MString.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/font/MTextLayout.h"
#include "graphics/kernels/MAlphaMaskKernel.h"

#include <cstdint>

class MFont;

namespace MColorOpKernel {

// The glyph pass: every glyph of the layout that has a mask is filled at its
// place with the AlphaMask kernel of the same functor, in layout order; the
// pass advances its own copy of the layout.
template <class Target, class Functor>
void DrawGlyphs(Target& target, const Functor& f, MTextLayout layout)
{
    MTextLayoutGlyph glyph;
    while (layout.NextGlyph(glyph)) {
        if (glyph.mask == nullptr)
            continue;
        // A glyph whose box leaves the coordinate range lies outside every clip.
        const int64_t right = int64_t(glyph.x) + glyph.mask->GetWidth() - 1;
        const int64_t bottom = int64_t(glyph.y) + glyph.mask->GetHeight() - 1;
        if (right > INT32_MAX || bottom > INT32_MAX)
            continue;
        AlphaMask(target, MRect(glyph.x, glyph.y, int32_t(right), int32_t(bottom)), *glyph.mask, MPoint(0, 0),
                  f);
    }
}

// The text laid out in the rectangle by the flags (the low eight bits) and
// drawn glyph by glyph in the functor's colour. The rectangle does not clip:
// only the target's clip does.
template <class Target, class Functor>
void AlignedTextOut(Target& target, MRect r, const MString& text, MFont* font, int32_t flags, Functor f)
{
    const MTextRun run(text, font);
    MTextLayout layout;
    layout.Begin(r.x1, r.y1, r.x2, r.y2, run, uint8_t(flags));
    DrawGlyphs(target, f, layout);
}

void AlignedTextOut(MColorOp op, MBitmap& target, MRect r, const MString& text, MFont* font, int32_t flags,
                    MColor color);

} // namespace MColorOpKernel
