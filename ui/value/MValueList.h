#pragma once

#include "ui/value/MValueIndexed.h"

// A value over a fixed list of texts (at least two), stored and typed as the text.
class MValueList : public MValueIndexed {
public:
    // The names must outlive the value.
    MValueList(const MValueBinding<int32_t>& binding, const char* const* names, int32_t count);

    MString GetValueString() override { return FormatText(); }
    void SetValueString(const MString& text) override { ParseText(text); }
    // A text not in the list changes nothing (result false).
    bool ParseText(const MString& text) override;

protected:
    MString GetNameAt(int32_t index) const override { return MString(names_[index]); }

private:
    const char* const* names_;
};

// The interface sizes of the style panel and wizard: "80%" to "250%".
extern const char* const MInterfaceSizeNames[9];
