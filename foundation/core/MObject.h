#pragma once

// Root of every polymorphic framework class; its only virtual operation is the
// destructor, so any framework object can be owned and deleted through it.
class MObject {
public:
    MObject() = default;
    MObject(const MObject&) = default;
    MObject& operator=(const MObject&) = default;
    virtual ~MObject() = default;
};
