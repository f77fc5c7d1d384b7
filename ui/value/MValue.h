#pragma once

#include "ui/value/MContent.h"
#include "ui/value/MStorable.h"

#include <functional>

class MControl;
class MValue;

// Replaces a value's text: called with an empty text to show the value and with
// the typed text to set it (the returned text is then ignored).
using MValueTextHook = std::function<MString(MValue& value, const MString& text)>;

// A typed value with a range, steps, a text form, a normalised position 0..1
// and an index form. Values fire no events: every change reports whether the
// value changed, and the owner notifies.
class MValue : public MStorable {
public:
    MString GetValueString() override { return GetText(); }
    void SetValueString(const MString& text) override { SetText(text); }
    bool SetDefault() override = 0;
    void LoadAttribute(MXMLItem& item) override;

    // Reads the definition element: "id" becomes the name.
    virtual void LoadDefinition(MXMLItem& item);
    virtual const MCharFilter::Interface& GetCharFilter() const;
    virtual MString GetText();
    virtual MString FormatText() const = 0;
    virtual MContent GetContent();
    virtual MContent GetContentAtPosition(double position) const = 0;
    virtual bool SetText(const MString& text);
    virtual bool ParseText(const MString& text) = 0;
    // Adds the value's own control to the text editor dialog.
    virtual void CreateTextEditorExtension(MControl* parent);
    virtual void Clamp() = 0;
    virtual bool StepAccelerated(int steps, int level);
    // Moves the position by steps thousandths.
    virtual bool Step(int steps);
    virtual double GetPosition() const = 0;
    virtual bool SetPosition(double position) = 0;
    // The number of discrete values; 0 for a continuous value.
    virtual int GetCount() const { return 0; }
    virtual MContent GetContentAtIndex(int index) const;
    // The column count of the menu of choices; 0 keeps the menu's own.
    virtual int GetMenuColumns() const { return 0; }
    virtual void SetIndex(int index);

    int GetIndex() const;
    void SetTextHook(MValueTextHook hook) { textHook_ = std::move(hook); }

    // The text flags of every content a value builds.
    static constexpr int32_t ContentTextFlags = 0x18;

private:
    // The position of an index among count discrete values.
    static double IndexPosition(int index, int count);

    MValueTextHook textHook_;
};
