/*
 * Implements numeric values for integers and floats with one template. Integer arithmetic runs in
 * saturating 64 bits and floating arithmetic in double, so steps near the limits clip instead of
 * wrapping. The binding holds the value, while min_, max_, default_, inc_ and maxinc_ shape it.
 * Typed text, positions and steps are clamped after assigning, but saved attributes load
 * unclamped. The explicit instantiations at the end are the types this file compiles.
 */
#include "ui/value/MValueNumber.h"

#include "foundation/text/MCharFilter.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MStringScanner.h"
#include "foundation/xml/MXMLItem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Integer values compute in 64 bits saturated at its limits, floating values in double.
template <typename T>
using Wide = std::conditional_t<std::is_integral_v<T>, int64_t, double>;

// With a fixed a, overflow can only happen in b's direction, so the sign of b picks the limit.
int64_t SaturatedAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

int64_t SaturatedMultiply(int64_t a, int64_t b)
{
    int64_t product;
    // The true product is negative when the signs differ: INT64_MAX * -2 gives INT64_MIN.
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return product;
}

// These overloads let the shared step code call the same names for floating values, where overflow
// becomes infinity.
double SaturatedAdd(double a, double b) { return a + b; }
double SaturatedMultiply(double a, double b) { return a * b; }

// Positions of 64-bit integers compute in long double, which holds every such
// integer and every difference of two exactly: a double would merge the values
// of a small range near the limits. The other types compute in double.
template <typename T>
using Real = std::conditional_t<std::is_integral_v<T> && sizeof(T) == 8, long double, double>;

// Truncated toward zero; beyond the 64-bit range saturated, NaN gives 0.
int64_t TruncateToInt64(long double x)
{
    // 2^63 is exact in long double. Only values strictly below -2^63 saturate, since -2^63 itself
    // is INT64_MIN.
    constexpr long double limit = 9223372036854775808.0L; // 2^63
    if (std::isnan(x))
        return 0;
    if (x >= limit)
        return INT64_MAX;
    if (x < -limit)
        return INT64_MIN;
    // The conversion truncates toward zero, so -2.7 gives -2.
    return int64_t(x);
}

// A wide result in T, saturated at T's limits.
template <typename T>
T Narrow(Wide<T> x)
{
    // For example, 40000 narrowed to short gives 32767. Floats beyond ±FLT_MAX, infinities
    // included, become ±FLT_MAX, and NaN passes through.
    if constexpr (std::is_integral_v<T>)
        return T(std::clamp<int64_t>(x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    else if constexpr (std::is_same_v<T, float>)
        return std::isnan(x) ? float(x) : float(std::clamp(x, double(-FLT_MAX), double(FLT_MAX)));
    else
        return x;
}

template <typename T>
T ReadText(const MString& text)
{
    T value {};
    MFromString(text, value);
    return value;
}

template <typename T>
void ReadAttribute(MXMLItem& item, const char* name, T& value)
{
    // An absent attribute leaves the member as it was.
    if (item.HasAttribute(name))
        MFromString(item.GetAttribute(), value);
}

} // namespace

template <typename T, typename TText, int Integer, int PositionStep>
MValueNumber<T, TText, Integer, PositionStep>::MValueNumber(const MValueBinding<T>& binding, T min, T max)
    : value_(binding),
      min_(min),
      max_(max)
{
    // Clamping first keeps the default within the range.
    Clamp();
    default_ = GetValue();
    SetDefaultIncrements();
}

template <typename T, typename TText, int Integer, int PositionStep>
MString MValueNumber<T, TText, Integer, PositionStep>::GetValueString()
{
    // Integers are written through int64_t, so every integer type shares one overload.
    if constexpr (Integer)
        return MString(int64_t(GetValue()));
    else
        return MString::FromDouble(GetValue(), 6);
}

template <typename T, typename TText, int Integer, int PositionStep>
void MValueNumber<T, TText, Integer, PositionStep>::SetValueString(const MString& text)
{
    // This path assigns without clamping.
    value_.Set(ReadText<T>(text));
}

template <typename T, typename TText, int Integer, int PositionStep>
bool MValueNumber<T, TText, Integer, PositionStep>::SetDefault()
{
    const bool changed = AssignValue(default_);
    Clamp();
    return changed;
}

template <typename T, typename TText, int Integer, int PositionStep>
bool MValueNumber<T, TText, Integer, PositionStep>::SaveAttribute(MXMLItem& item)
{
    // A short value is widened to int before it is written.
    if constexpr (std::is_same_v<T, short>)
        item.SetAttribute(GetName(), int(GetValue()));
    else
        item.SetAttribute(GetName(), GetValue());
    return true;
}

template <typename T, typename TText, int Integer, int PositionStep>
void MValueNumber<T, TText, Integer, PositionStep>::LoadAttribute(MXMLItem& item)
{
    if (!item.HasAttribute(GetName())) {
        SetDefault();
        return;
    }
    // A saved state is taken as it stands, unclamped.
    TText x {};
    // The plain "{0}" pattern is used rather than format_, so a saved state reads the same
    // whatever display format is set.
    MStringScanner scanner("{0}", item.GetAttribute());
    scanner.Get(x);
    // Only a single scanned field is taken; otherwise the value is left unchanged. Narrow
    // saturates the text type into T.
    if (scanner.GetFieldCount() == 1)
        value_.Set(Narrow<T>(Wide<T>(x)));
}

template <typename T, typename TText, int Integer, int PositionStep>
void MValueNumber<T, TText, Integer, PositionStep>::LoadDefinition(MXMLItem& item)
{
    MValue::LoadDefinition(item);
    // The range is read before the default and value. Here only the "inc" and "maxinc" attributes
    // change the increments.
    ReadAttribute(item, "min", min_);
    ReadAttribute(item, "max", max_);
    const bool hasDefault = item.HasAttribute("default");
    if (hasDefault) {
        default_ = ReadText<T>(item.GetAttribute());
        value_.Set(default_);
    }
    if (item.HasAttribute("value")) {
        value_.Set(ReadText<T>(item.GetAttribute()));
        if (!hasDefault)
            default_ = GetValue();
    }
    ReadAttribute(item, "inc", inc_);
    // Without a "maxinc" attribute, the largest increment is raised to at least inc.
    if (item.HasAttribute("maxinc"))
        maxinc_ = ReadText<T>(item.GetAttribute());
    else
        maxinc_ = std::max(maxinc_, inc_);
    if (item.HasAttribute("format"))
        format_ = item.GetAttribute();
}

template <typename T, typename TText, int Integer, int PositionStep>
const MCharFilter::Interface& MValueNumber<T, TText, Integer, PositionStep>::GetCharFilter() const
{
    return Integer ? MCharFilter::IntegerFilter() : MCharFilter::FloatFilter();
}

template <typename T, typename TText, int Integer, int PositionStep>
MString MValueNumber<T, TText, Integer, PositionStep>::FormatText() const
{
    // Formatting goes through TText, so a short value prints as an int.
    return MStringFormatter(format_).Arg(TText(GetValue())).ToString();
}

template <typename T, typename TText, int Integer, int PositionStep>
MContent MValueNumber<T, TText, Integer, PositionStep>::GetContentAtPosition(double position) const
{
    return MContent(MStringFormatter(format_).Arg(TText(ValueAtPosition(position))), ContentTextFlags);
}

template <typename T, typename TText, int Integer, int PositionStep>
bool MValueNumber<T, TText, Integer, PositionStep>::ParseText(const MString& text)
{
    TText x {};
    MStringScanner scanner(format_, text);
    scanner.Get(x);
    // The && stops early, so text that does not scan to one field changes nothing and returns
    // false.
    return scanner.GetFieldCount() == 1 && SetClamped(Narrow<T>(Wide<T>(x)));
}

template <typename T, typename TText, int Integer, int PositionStep>
void MValueNumber<T, TText, Integer, PositionStep>::Clamp()
{
    // Checked in this order, so that min wins over a max below it.
    if (GetValue() > max_)
        value_.Set(max_);
    if (GetValue() < min_)
        value_.Set(min_);
}

template <typename T, typename TText, int Integer, int PositionStep>
bool MValueNumber<T, TText, Integer, PositionStep>::StepAccelerated(int steps, int level)
{
    // One step's size is inc times 2^level, capped at maxinc. With inc 5 and maxinc 50, level 3
    // gives 40 and level 4 gives 50, so 2 steps at level 4 add 100.
    Wide<T> size;
    if constexpr (Integer) {
        // The truncated power of two: 0 for a negative level.
        const int64_t power = level < 0 ? 0 : level >= 63 ? INT64_MAX : int64_t(1) << level;
        size = SaturatedMultiply(power, inc_);
    } else {
        // ldexp gives 2^level, so for floats a negative level makes a fractional step.
        size = inc_ * std::ldexp(1.0, level);
    }
    size = std::min<Wide<T>>(size, maxinc_);
    // The sum saturates, is narrowed to T, and then is clamped by SetClamped.
    return SetClamped(Narrow<T>(SaturatedAdd(Wide<T>(GetValue()), SaturatedMultiply(Wide<T>(steps), size))));
}

template <typename T, typename TText, int Integer, int PositionStep>
bool MValueNumber<T, TText, Integer, PositionStep>::Step(int steps)
{
    // Position-stepped instances move by thousandths of the range through MValue::Step.
    if constexpr (PositionStep)
        return MValue::Step(steps);
    Wide<T> count = steps;
    if constexpr (Integer) {
        // A quarter of the steps, at least one in their direction.
        const int64_t d = steps;
        // 10 steps give 2, -3 give -1, and 0 give 0; each is then multiplied by inc. Floating
        // values use the steps unquartered.
        count = d == 0 ? 0 : std::max<int64_t>((d < 0 ? -d : d) / 4, 1) * (d < 0 ? -1 : 1);
    }
    return SetClamped(Narrow<T>(SaturatedAdd(Wide<T>(GetValue()), SaturatedMultiply(count, Wide<T>(inc_)))));
}

template <typename T, typename TText, int Integer, int PositionStep>
double MValueNumber<T, TText, Integer, PositionStep>::GetPosition() const
{
    // Equal bounds would divide by zero, so they give 0.
    if (max_ == min_)
        return 0;
    double position;
    if constexpr (Integer)
        position = double((Real<T>(GetValue()) - Real<T>(min_)) / (Real<T>(max_) - Real<T>(min_)));
    else
        position = (double(GetValue()) - min_) / (double(max_) - min_);
    // A value loaded unclamped may lie outside the range, so the result is held within 0..1.
    return std::clamp(position, 0.0, 1.0);
}

template <typename T, typename TText, int Integer, int PositionStep>
bool MValueNumber<T, TText, Integer, PositionStep>::SetPosition(double position)
{
    // The value is clamped after it is assigned, so a NaN position gives the minimum.
    const bool changed = AssignValue(ValueAtPosition(position));
    Clamp();
    return changed;
}

template <typename T, typename TText, int Integer, int PositionStep>
int MValueNumber<T, TText, Integer, PositionStep>::GetCount() const
{
    // Floating values are continuous and have no discrete count.
    if constexpr (!Integer) {
        return 0;
    } else if constexpr (sizeof(T) == 8) {
        // The 64-bit count is kept on its low 32 bits.
        return int32_t(uint32_t(uint64_t(max_) - uint64_t(min_) + 1));
    } else {
        // Capped at INT32_MAX: the full int range, 2^32 values, gives INT32_MAX.
        return int(std::min<int64_t>(int64_t(max_) - int64_t(min_) + 1, INT32_MAX));
    }
}

template <typename T, typename TText, int Integer, int PositionStep>
void MValueNumber<T, TText, Integer, PositionStep>::SetIncrements(T inc, T maxinc)
{
    inc_ = inc;
    // maxinc never drops below inc.
    maxinc_ = std::max(inc, maxinc);
    // An increment above a hundredth of the range is cut to that hundredth, and maxinc becomes ten
    // times it. For a range 0..1000, inc 25 becomes 10 and maxinc 100.
    const double limit = (double(max_) - double(min_)) * 0.01;
    if (double(inc) > limit) {
        if constexpr (Integer)
            inc_ = Narrow<T>(TruncateToInt64(limit));
        else
            inc_ = T(limit);
        maxinc_ = Narrow<T>(SaturatedMultiply(Wide<T>(10), Wide<T>(inc_)));
    }
}

template <typename T, typename TText, int Integer, int PositionStep>
void MValueNumber<T, TText, Integer, PositionStep>::SetDefaultIncrements()
{
    // The default increment is 1/2000 of the range: 0..100000 gives 50, with maxinc 500.
    if constexpr (Integer)
        inc_ = Narrow<T>(TruncateToInt64((double(max_) - double(min_)) * 0.0005));
    else
        inc_ = Narrow<T>((max_ - min_) * T(0.0005)); // an infinite float range steps by the largest float
    // Covers empty ranges and truncation to zero: 0..100 gives 0.05, which truncates to 0 and
    // becomes 1, with maxinc 10.
    if (inc_ <= 0)
        inc_ = 1;
    maxinc_ = Narrow<T>(SaturatedMultiply(Wide<T>(10), Wide<T>(inc_)));
}

template <typename T, typename TText, int Integer, int PositionStep>
void MValueNumber<T, TText, Integer, PositionStep>::SetRange(T a, T b)
{
    // The bounds are ordered, so SetRange(10, 0) equals SetRange(0, 10). The increments are then
    // rederived, replacing any set through SetIncrements.
    min_ = std::min(a, b);
    max_ = std::max(a, b);
    Clamp();
    SetDefaultIncrements();
}

template <typename T, typename TText, int Integer, int PositionStep>
bool MValueNumber<T, TText, Integer, PositionStep>::SetClamped(T value)
{
    const T old = GetValue();
    value_.Set(value);
    Clamp();
    // The clamped result is compared with the old value, so a step pushed back to the same value
    // by the clamp reports false.
    return GetValue() != old;
}

template <typename T, typename TText, int Integer, int PositionStep>
T MValueNumber<T, TText, Integer, PositionStep>::ValueAtPosition(double position) const
{
    // A NaN position is read as 0, which gives the minimum.
    if (std::isnan(position))
        position = 0;
    if constexpr (Integer) {
        // The nearest integer, halves up (below zero too, so that position 0 of
        // a negative range reaches its minimum).
        const Real<T> x = Real<T>(min_) + (Real<T>(max_) - Real<T>(min_)) * position;
        // Rounding halves up: x = -2.5 has floor -3, the difference is 0.5, so the result is -2.
        const Real<T> below = std::floor(x);
        return Narrow<T>(TruncateToInt64(x - below >= 0.5 ? below + 1 : below));
    } else {
        // Floating values are interpolated linearly in double, then narrowed to T.
        return Narrow<T>(double(min_) + (double(max_) - min_) * position);
    }
}

// Every MValueNumber used elsewhere must match one of these instantiations, since the member
// definitions live only here.
template class MValueNumber<int, int, 1, 0>;
template class MValueNumber<int64_t, int64_t, 1, 0>;
template class MValueNumber<short, int, 1, 0>;
template class MValueNumber<float, double, 0, 0>;
template class MValueNumber<double, double, 0, 0>;
// The same double type as above, but stepping by thousandths of the position.
template class MValueNumber<double, double, 0, 1>;
