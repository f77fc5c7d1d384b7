#pragma once

#include "ui/control/MControl.h"
#include "ui/style/MStyledControls.h"

// How far a long operation has come: the style paints the bar from
// GetPosition, the bar paints the centred percentage over it. The value is
// not clamped to the range.
class MProgressBar : public MControl, public MStyledProgressBar {
public:
    MProgressBar(MControl* parent, const MString& name, double minimum, double maximum);
    ~MProgressBar() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    uint8_t GetGrowAxes() override;
    void Paint(MDrawer& drawer) override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override;

    double GetValue() const { return value_; }
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    // Repaints the whole bar when the percentage changes, else only the strip the bar end crossed.
    void SetValue(double value);
    // The value after the change.
    double AddValue(double delta);
    void SetRange(double minimum, double maximum, double value);
    // (v - minimum) / (maximum - minimum), not clamped; 1 for an empty range.
    double GetPositionOf(double value) const;
    double GetPosition() const override;

private:
    double minimum_;
    double maximum_;
    double value_;
};
