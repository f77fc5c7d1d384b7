#pragma once

#include "ui/value/MValueIndexed.h"

// A value that takes one of the names of an enumeration E, stored and typed by
// name. Instances exist for the standard icons, bitmaps, cursors, fonts and
// colours, the object layouts, languages, countries, thread priorities and the
// control types, caption types, modal values and check-box states; a value of
// another enumeration includes its name table beside these.
template <typename E>
class MValueEnum : public MValueIndexed {
public:
    // The index in use is limited to the names and becomes the default.
    explicit MValueEnum(const MValueBinding<int32_t>& binding);

    // Reads "id", then "default" and "value" by name, then limits the index.
    void LoadDefinition(MXMLItem& item) override;
    // An unknown name selects the first.
    bool ParseText(const MString& text) override;

protected:
    MString GetNameAt(int32_t index) const override;
};
