/*
 * Runs the text kernel for an operation chosen at run time: MKernelTable receives the op and the
 * colour, and the lambda forwards the functor it is handed, along with the other arguments, to the
 * template kernel.
 */
#include "graphics/kernels/MAlignedTextOutKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::AlignedTextOut(MColorOp op, MBitmap& target, MRect r, const MString& text, MFont* font,
                                    int32_t flags, MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, MRect g, const MString* s, MFont* font, int32_t flags) {
        AlignedTextOut(t, g, *s, font, flags, f);
    };
    MKernelTable<decltype(member), MRect, const MString*, MFont*, int32_t>::Call(op, target, color, r, &text,
                                                                                 font, flags);
}
