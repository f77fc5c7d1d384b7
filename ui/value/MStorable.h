#pragma once

#include "foundation/core/MObject.h"
#include "foundation/core/MTaggedHolder.h"
#include "foundation/text/MString.h"

class MXMLItem;

// A named value that stores itself as one XML attribute under its name.
class MStorable : public MObject {
public:
    MStorable() = default;
    MStorable(const MStorable&) = delete;
    MStorable& operator=(const MStorable&) = delete;

    virtual MString GetValueString() { return MString(); }
    virtual void SetValueString(const MString& text);
    // True when the value changed.
    virtual bool SetDefault() { return false; }
    virtual bool SaveAttribute(MXMLItem& item);
    // The attribute's text when present, else the default.
    virtual void LoadAttribute(MXMLItem& item);

    MString GetName() const { return name_; }
    void SetName(const MString& name) { name_ = name; }
    // Whatever the application keeps with the value; an owned object goes with it.
    MTaggedHolder& GetApplicationHolder() { return holder_; }

private:
    MString name_ = "value";
    MTaggedHolder holder_;
};
