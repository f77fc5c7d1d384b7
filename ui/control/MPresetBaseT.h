#pragma once

// The base of every object that presets can be applied to, over its framework base.
template <typename Base>
class MPresetBaseT : public Base {
public:
    ~MPresetBaseT() override = default;
};
