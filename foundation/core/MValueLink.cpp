/*
 * Links to a caller's byte through value_ or, when UsesOwnByte, keeps the value in own_, with
 * hasValue_ telling whether there is one. Assigning from an own-byte link copies the byte and
 * points value_ at this link's own_.
 */
#include "foundation/core/MValueLink.h"

MValueLink::MValueLink(uint8_t* variable)
{
    if (variable) {
        value_ = variable;
        hasValue_ = 1;
    }
}

MValueLink::MValueLink(const MValueLink& other) : hasValue_(other.hasValue_)
{
    if (other.UsesOwnByte()) {
        if (other.hasValue_)
            own_ = other.own_;
    } else {
        value_ = other.value_;
    }
}

MValueLink& MValueLink::operator=(const MValueLink& other)
{
    if (this != &other) {
        // A copy never points at the other link's own byte.
        own_ = other.UsesOwnByte() && other.hasValue_ ? other.own_ : 0;
        value_ = other.UsesOwnByte() ? &own_ : other.value_;
        hasValue_ = other.hasValue_;
    }
    return *this;
}

bool MValueLink::Assign(const MValueLink& other)
{
    // Another pointer link: take its pointer and report whether it differed.
    if (!other.UsesOwnByte()) {
        hasValue_ = 1;
        if (value_ == other.value_)
            return false;
        value_ = other.value_;
        return true;
    }
    if (other.hasValue_) {
        hasValue_ = 1;
        // Writes through value_, into the linked variable or the own byte alike, returning true
        // only when the byte changes.
        if (*value_ == other.own_)
            return false;
        *value_ = other.own_;
        return true;
    }
    if (UsesOwnByte())
        return false;
    value_ = &own_;
    return true;
}
