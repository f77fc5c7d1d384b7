/*
 * Implements both directions of the field exchange on one item: storing_ decides on each call
 * whether a field is written as an attribute or read back. The overloads with a default drop the
 * attribute when the value equals the default, and load the default when the attribute is missing.
 * The other overloads always write, and overwrite the variable only when the attribute exists. The
 * array overloads name each element by appending its index, and on load prefer a sub-item of that
 * name over the attribute.
 */
#include "foundation/xml/MXMLSerializer.h"

#include "foundation/text/MNumberText.h"
#include "foundation/xml/MXMLItem.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The absolute tolerance of the system's floating-point comparisons.
constexpr double Tolerance = 1e-20;

// Any text that parses to a non-zero byte reads as true.
bool LoadFlag(const MString& text)
{
    uint8_t byte;
    MFromString(text, byte);
    return byte != 0;
}

// Stores the variable (no attribute when it is at its default) or loads it
// (the default when the attribute is missing).
template <typename T>
void ExchangeValue(MXMLItem& item, bool storing, const MString& name, T& variable, const T& defaultValue,
                   bool isDefault)
{
    if (!storing)
        variable = item.GetAttribute(name, defaultValue);
    else if (isDefault)
        item.RemoveAttribute(name);
    else
        item.SetAttribute(name, variable);
}

// Stores the variable always, or loads it only when the attribute is present.
template <typename T>
void ExchangePresent(MXMLItem& item, bool storing, const MString& name, T& variable)
{
    if (storing)
        item.SetAttribute(name, variable);
    else if (item.HasAttribute(name))
        MFromString(item.GetAttribute(), variable);
}

MString SignificantDigits6(float value)
{
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    MString s;
    s.AppendBytes(text, int32_t(end - text));
    return s;
}

// The text of value i of an array: a sub-item's required "value", else the
// attribute; false when neither is there.
bool FindArrayText(MXMLItem& item, const MString& name, MString& text)
{
    // A sub-item takes precedence over an attribute of the same name.
    if (item.HasSubItem(name))
        text = item.GetSubItem()->GetAttribute("value");
    else if (item.HasAttribute(name))
        text = item.GetAttribute();
    else
        return false;
    return true;
}

} // namespace

// GetOrAddSubItem runs in both directions, so loading also adds the sub-item when it is missing.
MXMLSerializer::MXMLSerializer(MXMLSerializer& parent, const MString& name)
    : storing_(parent.storing_),
      item_(parent.item_->GetOrAddSubItem(name))
{
}

bool MXMLSerializer::HasAttribute(const MString& name) { return item_->HasAttribute(name); }

void MXMLSerializer::SetAttribute(const MString& name, const MString& value)
{
    item_->SetAttribute(name, value);
}

void MXMLSerializer::SetAttribute(const MString& name, int value) { item_->SetAttribute(name, value); }

void MXMLSerializer::SetAttribute(const MString& name, double value) { item_->SetAttribute(name, value); }

MString MXMLSerializer::GetAttribute() { return item_->GetAttribute(); }

MString MXMLSerializer::GetAttribute(const MString& name, const MString& defaultValue)
{
    return item_->GetAttribute(name, defaultValue);
}

int MXMLSerializer::GetAttribute(const MString& name, int defaultValue)
{
    return item_->GetAttribute(name, defaultValue);
}

double MXMLSerializer::GetAttribute(const MString& name, double defaultValue)
{
    return item_->GetAttribute(name, defaultValue);
}

MXMLItem* MXMLSerializer::GetOrAddSubItem(const MString& name) { return item_->GetOrAddSubItem(name); }

void MXMLSerializer::Exchange(const MString& name, bool& variable, bool defaultValue)
{
    if (storing_) {
        // true is written as 1. false against a default of false removes the attribute.
        if (variable == defaultValue)
            item_->RemoveAttribute(name);
        else
            item_->SetAttribute(name, int(variable));
        return;
    }
    variable = item_->HasAttribute(name) ? LoadFlag(item_->GetAttribute()) : defaultValue;
}

void MXMLSerializer::Exchange(const MString& name, int& variable, int defaultValue)
{
    ExchangeValue(*item_, storing_, name, variable, defaultValue, variable == defaultValue);
}

void MXMLSerializer::Exchange(const MString& name, double& variable, double defaultValue)
{
    // A value within 1e-20 of the default counts as equal, so 1e-21 against a default of 0 stores
    // no attribute.
    ExchangeValue(*item_, storing_, name, variable, defaultValue,
                  std::fabs(variable - defaultValue) < Tolerance);
}

void MXMLSerializer::Exchange(const MString& name, double& variable, double defaultValue, double minimum,
                              double maximum)
{
    Exchange(name, variable, defaultValue);
    // Clamped only when the attribute exists. With the range 0 to 1, an attribute of 1.5 loads as
    // 1, while a missing attribute leaves the default even if it lies outside the range.
    if (!storing_ && item_->HasAttribute(name))
        variable = std::max(minimum, std::min(variable, maximum));
}

void MXMLSerializer::Exchange(const MString& name, MString& variable, const MString& defaultValue)
{
    ExchangeValue(*item_, storing_, name, variable, defaultValue, variable == defaultValue);
}

void MXMLSerializer::Exchange(uint8_t* bytes, int32_t count, const MString& prefix)
{
    for (int32_t i = 0; i < count; ++i) {
        // Field names are the prefix followed by the index: prefix "b" gives "b0", "b1" and so on.
        const MString name = prefix + MString::FromInt64(i);
        if (storing_) {
            // A zero byte removes the attribute. Others are written as signed 8-bit values, so
            // byte 200 is stored as -56.
            if (bytes[i] == 0)
                item_->RemoveAttribute(name);
            else
                item_->SetAttribute(name, int(int8_t(bytes[i])));
            continue;
        }
        MString text;
        // Starts at 0, so a field that is missing loads as 0.
        uint8_t byte = 0;
        if (FindArrayText(*item_, name, text))
            MFromString(text, byte);
        bytes[i] = byte;
    }
}

void MXMLSerializer::Exchange(const MString& name, double& variable)
{
    ExchangePresent(*item_, storing_, name, variable);
}

void MXMLSerializer::Exchange(const MString& name, int& variable)
{
    ExchangePresent(*item_, storing_, name, variable);
}

void MXMLSerializer::Exchange(const MString& name, uint64_t& variable)
{
    if (storing_)
        item_->SetAttribute(name, variable);
    else if (item_->HasAttribute(name))
        variable = uint64_t(item_->GetAttribute().ToInt64()); // the parse keeps all 64 bits
}

void MXMLSerializer::Exchange(const MString& name, MString& variable)
{
    ExchangePresent(*item_, storing_, name, variable);
}

void MXMLSerializer::ExchangeArray(const MString& name, float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const MString key = name + MString::FromInt64(i);
        if (storing_) {
            // Every value is written, 0 included, unlike the byte overload.
            item_->SetAttribute(key, SignificantDigits6(values[i]));
            continue;
        }
        MString text;
        // A value that is found in neither place loads as 0.0f.
        values[i] = FindArrayText(*item_, key, text) ? MStringToFloat(text) : 0.0f;
    }
}
