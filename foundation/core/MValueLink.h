#pragma once

#include <cstdint>

// A one-byte state that lives either in the link itself or in a variable of
// the link's owner (a check box bound to a member writes that member).
class MValueLink {
public:
    MValueLink() = default;
    // A non-null variable of the owner; null gives the default link.
    explicit MValueLink(uint8_t* variable);
    // The link's own byte holding value.
    explicit MValueLink(uint8_t value) : own_(value), hasValue_(1) {}

    MValueLink(const MValueLink& other);
    MValueLink& operator=(const MValueLink& other);

    // Takes over the other link's binding or value; true when anything changed.
    bool Assign(const MValueLink& other);

    uint8_t GetValue() const { return *value_; }
    bool HasValue() const { return hasValue_ != 0; }
    bool UsesOwnByte() const { return value_ == &own_; }

private:
    uint8_t own_ = 0;
    uint8_t* value_ = &own_;
    uint8_t hasValue_ = 0;
};
