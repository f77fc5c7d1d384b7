/*
 * Scales horizontally and repeats rows vertically, dispatching the templated StretchBltH through
 * MKernelTable.
 */
#include "graphics/kernels/MKernelTable.h"
#include "graphics/kernels/MStretchBltKernel.h"

void MColorOpKernel::StretchBltH(MColorOp op, MBitmap& target, MRect d, const MBitmap& source, MRect s,
                                 uint8_t alpha)
{
    // The source bitmap travels as a pointer and is dereferenced inside the lambda.
    constexpr auto member
        = [](MBitmap& t, auto f, MRect g, const MBitmap* b, MRect sr) { StretchBltH(t, g, *b, sr, f); };
    // The alpha rides in a white colour's alpha channel, which is the only colour the table
    // receives.
    MKernelTable<decltype(member), MRect, const MBitmap*, MRect>::Call(
        op, target, MColor(255, 255, 255, alpha), d, &source, s);
}
