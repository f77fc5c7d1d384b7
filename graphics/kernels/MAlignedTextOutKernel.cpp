#include "graphics/kernels/MAlignedTextOutKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct AlignedTextOutFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MRect r, const MString* text, MFont* font, int32_t flags)
    {
        MColorOpKernel::AlignedTextOut(target, r, *text, font, flags, f);
    }
};

} // namespace

void MColorOpKernel::AlignedTextOut(MColorOp op, MBitmap& target, MRect r, const MString& text, MFont* font,
                                    int32_t flags, MColor color)
{
    MKernelTable<AlignedTextOutFamily, MRect, const MString*, MFont*, int32_t>::Call(op, target, color, r,
                                                                                     &text, font, flags);
}
