#pragma once

#include "ui/value/MValueIndexed.h"

// The names of an enumeration that a value takes: their count, the name of a
// value and the value of a name (0 for a name the enumeration does not have).
struct MValueEnumNames {
    int32_t count;
    MString (*name)(int32_t value);
    int32_t (*parse)(const MString& name);
};

// A value that takes one of the names of an enumeration E, stored and typed by
// name. The constructor of each instance is defined beside the enumeration's
// names: ui/value/MValueEnum.cpp for the standard icons, bitmaps, cursors, fonts
// and colours, the object layouts, languages, countries, thread priorities,
// control types, caption types, modal values and check-box states; a folder
// that owns another enumeration defines its own.
template <typename E>
class MValueEnum : public MValueIndexed {
public:
    // The index in use is limited to the names and becomes the default.
    explicit MValueEnum(const MValueBinding<int32_t>& binding);

    // Reads "id", then "default" and "value" by name, then limits the index.
    void LoadDefinition(MXMLItem& item) override { LoadNamedDefinition(item, names_.parse); }
    // An unknown name selects the first.
    bool ParseText(const MString& text) override { return AssignIndex(names_.parse(text)); }

protected:
    MValueEnum(const MValueBinding<int32_t>& binding, const MValueEnumNames& names)
        : MValueIndexed(binding, names.count),
          names_(names)
    {
    }
    MString GetNameAt(int32_t index) const override { return names_.name(index); }

private:
    MValueEnumNames names_;
};
