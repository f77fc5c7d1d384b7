#pragma once

#include "foundation/core/MBasicMath.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

// The holder of an edited value: either its own storage or a variable of its
// owner to which it is bound (a check box bound to a member writes that
// member; a value bound to an editor's field changes the field). A holder
// built without a value points at its own storage and has no value.
template <typename T>
class MValueBinding {
public:
    MValueBinding() = default;
    // A non-null variable of the owner; null gives the default holder.
    explicit MValueBinding(T* variable)
    {
        if (variable) {
            value_ = variable;
            hasValue_ = 1;
        }
    }
    // The holder's own storage holding value.
    explicit MValueBinding(const T& value) : own_(value), hasValue_(1) {}

    // A copy shares a binding; a self-holding copy never points at the source.
    MValueBinding(const MValueBinding& other) : hasValue_(other.hasValue_)
    {
        if (other.UsesOwnValue()) {
            if (other.hasValue_)
                Store(own_, other.own_);
        } else {
            value_ = other.value_;
        }
    }
    MValueBinding& operator=(const MValueBinding& other)
    {
        if (this != &other) {
            if (other.UsesOwnValue() && other.hasValue_)
                Store(own_, other.own_);
            else
                Store(own_, T());
            value_ = other.UsesOwnValue() ? &own_ : other.value_;
            hasValue_ = other.hasValue_;
        }
        return *this;
    }

    // Takes over the other holder's binding or value; true when anything
    // changed. A bound source rebinds this holder, a self-holding one writes
    // its value through this holder (reported only when the value differs),
    // one without a value returns this holder to its own storage.
    bool Assign(const MValueBinding& other)
    {
        if (!other.UsesOwnValue()) {
            hasValue_ = 1;
            if (value_ == other.value_)
                return false;
            value_ = other.value_;
            return true;
        }
        if (other.hasValue_) {
            hasValue_ = 1;
            if (!Differ(*value_, other.own_))
                return false;
            Store(*value_, other.own_);
            return true;
        }
        if (UsesOwnValue())
            return false;
        value_ = &own_;
        return true;
    }

    // Writes through the holder and marks it as having a value.
    void Set(const T& value)
    {
        *value_ = value;
        hasValue_ = 1;
    }

    const T& GetValue() const { return *value_; }
    T* GetValuePointer() const { return value_; }
    bool HasValue() const { return hasValue_ != 0; }
    bool UsesOwnValue() const { return value_ == &own_; }

private:
    // Doubles within the framework's tolerance count as equal; values
    // without a comparison (bitmaps) differ unless they are one object.
    static bool Differ(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return !MIsEqual(double(a), double(b));
        else if constexpr (std::equality_comparable<T>)
            return !(a == b);
        else
            return &a != &b;
    }
    // Values that cannot be assigned (bitmaps) copy themselves with Assign.
    static void Store(T& to, const T& from)
    {
        if constexpr (std::is_copy_assignable_v<T>)
            to = from;
        else
            to.Assign(from);
    }

    T own_ {};
    T* value_ = &own_;
    uint8_t hasValue_ = 0;
};

// The one-byte state of switches, check boxes and collapsable containers.
using MValueLink = MValueBinding<uint8_t>;
