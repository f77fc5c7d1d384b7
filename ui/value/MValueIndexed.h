#pragma once

#include "foundation/core/MValueLink.h"
#include "ui/value/MValue.h"

#include <cstdint>

// The body that enumerated and list values share: an index into a fixed
// number of names, shown by name and positioned by index.
class MValueIndexed : public MValue {
public:
    bool SetDefault() override;
    MString FormatText() const override { return NameAt(GetValue()); }
    MContent GetContentAtPosition(double position) const override;
    void Clamp() override;
    // Moves by whole names; the level is ignored.
    bool StepAccelerated(int steps, int level) override;
    bool Step(int steps) override;
    double GetPosition() const override;
    bool SetPosition(double position) override;
    int GetCount() const override { return count_; }
    MContent GetContentAtIndex(int index) const override;
    void SetIndex(int index) override { AssignIndex(index); }

    int32_t GetValue() const { return value_.GetValue(); }
    int32_t GetDefault() const { return default_; }
    // Takes the binding's index or variable; true when the index in use changed.
    bool Assign(const MValueBinding<int32_t>& binding) { return value_.Assign(binding); }

protected:
    // The index in use is limited to the names and becomes the default.
    MValueIndexed(const MValueBinding<int32_t>& binding, int32_t count);

    // The name of an index in 0..count-1.
    virtual MString GetNameAt(int32_t index) const = 0;
    // Empty for an index outside the names.
    MString NameAt(int64_t index) const;
    bool AssignIndex(int32_t index) { return value_.Assign(MValueBinding<int32_t>(index)); }
    // "id", then "default" and "value" read by name (the default becomes the
    // value, the value the default when there is none), then the clamp.
    void LoadNamedDefinition(MXMLItem& item, int32_t (*parse)(const MString& name));

    MValueBinding<int32_t> value_;
    int32_t count_;
    int32_t default_ = 0;

private:
    // The index nearest to a position, halves up.
    int32_t IndexAtPosition(double position) const;
    bool MoveBy(int steps);
};
