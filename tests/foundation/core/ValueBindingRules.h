#pragma once

#include "foundation/core/MValueLink.h"

#include <gtest/gtest.h>

#include <memory>

namespace test {

// The rules every form of the value holder shares, for two values a and b
// that differ and a value nearA that the form counts as equal to a.
template <typename T>
void ExpectValueBindingRules(const T& a, const T& b, const T& nearA)
{
    using Link = MValueBinding<T>;
    T variable = a;

    // Copies: a bound copy shares the variable, a self-holding copy keeps its own.
    {
        Link bound(&variable);
        Link boundCopy(bound);
        EXPECT_EQ(boundCopy.GetValuePointer(), &variable);
        auto source = std::make_unique<Link>(b);
        Link copy(*source);
        Link assigned;
        assigned = *source;
        source.reset();
        for (const Link* link : {&copy, &assigned}) {
            EXPECT_TRUE(link->UsesOwnValue());
            EXPECT_TRUE(link->HasValue());
            EXPECT_TRUE(link->GetValue() == b);
        }
        Link empty;
        Link emptyCopy(empty);
        EXPECT_TRUE(emptyCopy.UsesOwnValue());
        EXPECT_FALSE(emptyCopy.HasValue());
    }

    // Assign from a self-holding link writes through; a change only when the value differs.
    {
        Link bound(&variable);
        EXPECT_FALSE(bound.Assign(Link(nearA))) << "counted as the same value";
        EXPECT_TRUE(bound.Assign(Link(b)));
        EXPECT_TRUE(variable == b) << "the owner's variable receives the value";
        EXPECT_FALSE(bound.Assign(Link(b)));

        Link own;
        EXPECT_FALSE(own.HasValue());
        EXPECT_TRUE(own.Assign(Link(a)) != (a == T())) << "a change unless the default was there";
        EXPECT_TRUE(own.HasValue());
        EXPECT_TRUE(own.UsesOwnValue());
        EXPECT_TRUE(own.GetValue() == a);
    }

    // Assign from a bound link rebinds; the same variable again changes nothing.
    {
        variable = a;
        Link link(b);
        EXPECT_TRUE(link.Assign(Link(&variable)));
        EXPECT_EQ(link.GetValuePointer(), &variable);
        EXPECT_TRUE(link.GetValue() == a);
        EXPECT_FALSE(link.Assign(Link(&variable)));

        // Assign from a link without a value returns to the own storage.
        EXPECT_TRUE(link.Assign(Link()));
        EXPECT_TRUE(link.UsesOwnValue());
        EXPECT_TRUE(link.GetValue() == b) << "the own storage kept its value";
        EXPECT_FALSE(link.Assign(Link()));
        EXPECT_TRUE(variable == a) << "the variable is left alone";
    }

    // Set writes through the pointer and marks a value.
    {
        variable = a;
        Link bound(&variable);
        bound.Set(b);
        EXPECT_TRUE(variable == b);
        Link own;
        own.Set(b);
        EXPECT_TRUE(own.HasValue());
        EXPECT_TRUE(own.GetValue() == b);
    }
}

} // namespace test
