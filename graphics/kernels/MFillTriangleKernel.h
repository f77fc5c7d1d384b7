/*
 * Fills a triangle as a three-vertex closed outline through the polygon edge filler, so it keeps
 * that filler's winding rule and boundary pixels.
 */
#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MFillPolygonKernel.h"

#include <array>

namespace MColorOpKernel {

// The filled triangle, boundary included, at coverage 255.
template <class Target, class Functor>
void FillTriangle(Target& target, const std::array<MPoint, 3>& vertices, Functor f)
{
    // No offset is applied; the vertices go in as given.
    Detail::FillOutline(
        target, 3, [&](int32_t i) { return vertices[size_t(i)]; }, f);
}

void FillTriangle(MColorOp op, MBitmap& target, const std::array<MPoint, 3>& vertices, MColor color);

} // namespace MColorOpKernel
