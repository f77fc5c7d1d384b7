/*
 * Implements an index over count names. The constructor clamps the bound index and takes it as the
 * default. Each setter assigns and then clamps. Positions map index 0 to 0 and index count-1 to 1.
 */
#include "ui/value/MValueIndexed.h"

#include "foundation/core/MNumeric.h"
#include "foundation/xml/MXMLItem.h"

#include <algorithm>

MValueIndexed::MValueIndexed(const MValueBinding<int32_t>& binding, int32_t count)
    : value_(binding),
      count_(count)
{
    // Clamping before the default is read keeps the default within the names.
    Clamp();
    default_ = GetValue();
}

MString MValueIndexed::NameAt(int64_t index) const
{
    // The index is 64 bits wide, so any int index can be checked without overflow.
    return index >= 0 && index < count_ ? GetNameAt(int32_t(index)) : MString();
}

bool MValueIndexed::SetDefault()
{
    const bool changed = AssignIndex(default_);
    Clamp();
    return changed;
}

int32_t MValueIndexed::IndexAtPosition(double position) const
{
    // Position 0.6 with 5 names gives 0.6*4+0.5 = 2.9, which truncates to index 2.
    return MTruncateToInt(position * (count_ - 1) + 0.5);
}

MContent MValueIndexed::GetContentAtPosition(double position) const
{
    return MContent(NameAt(IndexAtPosition(position)), ContentTextFlags);
}

void MValueIndexed::Clamp()
{
    // With no names at all, the index is forced to 0.
    if (count_ == 0 || GetValue() < 0)
        value_.Set(0);
    else if (GetValue() >= count_)
        value_.Set(count_ - 1);
}

bool MValueIndexed::MoveBy(int steps)
{
    const int32_t old = GetValue();
    // The sum is taken in 64 bits and held within -1..count, so Clamp still pulls it back. For
    // example, index 4 of 5 plus 3 gives 5, which Clamp makes 4, and the result is false.
    value_.Set(int32_t(std::clamp<int64_t>(int64_t(old) + steps, -1, count_)));
    Clamp();
    return GetValue() != old;
}

bool MValueIndexed::StepAccelerated(int steps, int) { return MoveBy(steps); }

bool MValueIndexed::Step(int steps) { return MoveBy(steps); }

double MValueIndexed::GetPosition() const { return count_ <= 1 ? 0.0 : double(GetValue()) / (count_ - 1); }

bool MValueIndexed::SetPosition(double position)
{
    const bool changed = AssignIndex(IndexAtPosition(position));
    Clamp();
    return changed;
}

MContent MValueIndexed::GetContentAtIndex(int index) const
{
    return MContent(NameAt(index), ContentTextFlags);
}

void MValueIndexed::LoadNamedDefinition(MXMLItem& item, int32_t (*parse)(const MString& name))
{
    MValue::LoadDefinition(item);
    const bool hasDefault = item.HasAttribute("default");
    if (hasDefault) {
        // The default is read first, so a "value" attribute given with it overrides the value but
        // not the default.
        default_ = parse(item.GetAttribute());
        value_.Set(default_);
    }
    if (item.HasAttribute("value")) {
        value_.Set(parse(item.GetAttribute()));
        if (!hasDefault)
            default_ = GetValue();
    }
    Clamp();
}
