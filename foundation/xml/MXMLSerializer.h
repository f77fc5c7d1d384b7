#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

class MXMLItem;

// The two-way exchange through which a class stores its fields into an item
// and loads them back with one routine: each Exchange call stores or loads
// according to the direction. A value equal to its default is stored as no
// attribute at all, and a missing attribute loads as the default.
class MXMLSerializer {
public:
    // The item is not owned.
    MXMLSerializer(MXMLItem* item, bool storing) : storing_(storing), item_(item) {}
    // The same direction on the parent's sub-item of the name (added when missing).
    MXMLSerializer(MXMLSerializer& parent, const MString& name);

    bool IsStoring() const { return storing_; }
    MXMLItem* GetItem() const { return item_; }

    bool HasAttribute(const MString& name);
    void SetAttribute(const MString& name, const MString& value);
    void SetAttribute(const MString& name, int value);
    void SetAttribute(const MString& name, double value);
    MString GetAttribute();
    MString GetAttribute(const MString& name, const MString& defaultValue);
    int GetAttribute(const MString& name, int defaultValue);
    double GetAttribute(const MString& name, double defaultValue);
    MXMLItem* GetOrAddSubItem(const MString& name);

    // Stored as "1" or "0"; loaded as the low 8 bits of the decimal value.
    void Exchange(const MString& name, bool& variable, bool defaultValue = false);
    void Exchange(const MString& name, int& variable, int defaultValue);
    // Equal to the default within 1e-20; 12 significant digits.
    void Exchange(const MString& name, double& variable, double defaultValue);
    // A loaded value is clamped to the range; a missing one gives the default as it is.
    void Exchange(const MString& name, double& variable, double defaultValue, double minimum, double maximum);
    void Exchange(const MString& name, MString& variable, const MString& defaultValue);
    // Byte i is the field prefix + i, default 0. Loading also accepts a
    // sub-item of that name carrying the value in its attribute "value".
    void Exchange(uint8_t* bytes, int32_t count, const MString& prefix);

    // Always stored; loaded only when the attribute is present, otherwise the
    // variable keeps its value. Doubles with 12 significant digits, the
    // 64-bit value as unsigned decimal.
    void Exchange(const MString& name, double& variable);
    void Exchange(const MString& name, int& variable);
    void Exchange(const MString& name, uint64_t& variable);
    void Exchange(const MString& name, MString& variable);
    // Value i is the attribute name + i, stored with 6 significant digits.
    // Loading takes a sub-item of that name (its attribute "value" required),
    // else the attribute, else 0.
    void ExchangeArray(const MString& name, float* values, int32_t count);

private:
    bool storing_;
    MXMLItem* item_;
};
