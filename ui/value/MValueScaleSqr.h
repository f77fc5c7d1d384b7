#pragma once

#include "ui/value/MValue.h"

#include <memory>

// A square-law view of another value: a knob on the view moves with a
// square-law taper over the viewed value's own range. Every operation goes to
// the viewed value except the position, the stepping and the text editor's extension.
class MValueScaleSqr : public MValue {
public:
    explicit MValueScaleSqr(std::unique_ptr<MValue> viewed);

    MString GetValueString() override { return viewed_->GetValueString(); }
    void SetValueString(const MString& text) override { viewed_->SetValueString(text); }
    bool SetDefault() override { return viewed_->SetDefault(); }
    bool SaveAttribute(MXMLItem& item) override { return viewed_->SaveAttribute(item); }
    void LoadAttribute(MXMLItem& item) override { viewed_->LoadAttribute(item); }
    void LoadDefinition(MXMLItem& item) override { viewed_->LoadDefinition(item); }
    const MCharFilter::Interface& GetCharFilter() const override { return viewed_->GetCharFilter(); }
    MString GetText() override { return viewed_->GetText(); }
    MString FormatText() const override { return viewed_->GetText(); }
    MContent GetContent() override { return MContent(viewed_->GetText(), ContentTextFlags); }
    MContent GetContentAtPosition(double position) const override
    {
        return viewed_->GetContentAtPosition(position * position);
    }
    bool SetText(const MString& text) override { return viewed_->SetText(text); }
    bool ParseText(const MString& text) override { return viewed_->SetText(text); }
    void CreateTextEditorExtension(MControl*) override {}
    void Clamp() override { viewed_->Clamp(); }
    bool StepAccelerated(int steps, int level) override { return viewed_->StepAccelerated(steps, level); }
    // Thousandths of the view's own position.
    bool Step(int steps) override { return MValue::Step(steps); }
    double GetPosition() const override;
    bool SetPosition(double position) override { return viewed_->SetPosition(position * position); }
    int GetCount() const override { return viewed_->GetCount(); }
    MContent GetContentAtIndex(int index) const override { return viewed_->GetContentAtIndex(index); }
    int GetMenuColumns() const override { return 0; }
    void SetIndex(int index) override { viewed_->SetIndex(index); }

    MValue& GetViewed() const { return *viewed_; }

private:
    std::unique_ptr<MValue> viewed_;
};
