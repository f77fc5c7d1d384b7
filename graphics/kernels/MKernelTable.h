#pragma once

// The sixteen members of a kernel family and the dispatch over them.
//
// A family is one template over the functor type, defined in its own header
// (MXxxKernel.h) so that tests and other functors (MAlphaMaskFunctor, the
// audio editors' own) can instantiate it directly:
//
//     namespace MColorOpKernel {
//     template <class Target, class Functor>
//     void Xxx(Target& target, <geometry...>, Functor f) { ...f.ApplyCoverage(target, x, y, c)... }
//     // Member op - 1 of the family; an op outside 1 to 16 draws nothing.
//     void Xxx(MColorOp op, MBitmap& target, <geometry...>, MColor functorColor);
//     }
//
// Its one source file (MXxxKernel.cpp; every source in this folder is
// compiled with -ffp-contract=off) defines the dispatching overload through
// MKernelTable, which instantiates the template for the sixteen
// MColorOpFunctor types, taking a generic lambda that calls it:
//
//     void MColorOpKernel::Xxx(MColorOp op, MBitmap& target, <geometry...>, MColor color)
//     {
//         constexpr auto member = [](MBitmap& t, auto f, <geometry...>) { Xxx(t, <geometry...>, f); };
//         MKernelTable<decltype(member), <geometry types...>>::Call(op, target, color, <geometry...>);
//     }
//
// The functor colour is the drawing colour, or for the blits white with the
// constant alpha (MColorOpFunctor's two constructors). Kernels clip against
// the target's clip rectangle themselves, raise nothing and leave the changed
// mark alone.

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOpFunctor.h"

#include <array>
#include <utility>

// Family: a stateless callable (target, functor, geometry...) that runs the
// family's template.
template <class Family, class... Geometry>
class MKernelTable {
public:
    using Member = void (*)(MBitmap&, MColor, Geometry...);

    // Member op - 1; None, negative values and values above 16 draw nothing.
    static void Call(MColorOp op, MBitmap& target, MColor color, Geometry... geometry)
    {
        const unsigned k = unsigned(int(op)) - 1u;
        if (k < 16u)
            members[k](target, color, geometry...);
    }

private:
    template <MColorOp Op>
    static void Run(MBitmap& target, MColor color, Geometry... geometry)
    {
        Family {}(target, MColorOpFunctor<Op>(color), geometry...);
    }
    template <int... K>
    static constexpr std::array<Member, 16> Build(std::integer_sequence<int, K...>)
    {
        return {&Run<MColorOp(K + 1)>...};
    }
    static constexpr std::array<Member, 16> members = Build(std::make_integer_sequence<int, 16>());
};
