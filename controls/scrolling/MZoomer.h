#pragma once

#include "ui/control/MControl.h"

#include <cstdint>

class MButton;
class MScrollBar;

// Which icon buttons a zoomer gets beside its scroll bar.
enum MZoomerButtons : uint8_t { ZoomerButtonIn = 1, ZoomerButtonOut = 2, ZoomerButtonDefault = 4 };

// Zooms and moves a view [start, start + length] over a range of doubles. A
// scroll bar fills the control and shows the view at 2^30 steps; icon buttons
// at its end zoom in, out and to the whole range. Every update writes the
// bound variables; user actions post the change notification, changes made by
// code do not.
class MZoomer : public MControl {
public:
    static constexpr int32_t BarMaximum = 1073741823;

    // Orientation 1 horizontal, other values vertical.
    MZoomer(MControl* parent, const MString& name, int32_t orientation, uint8_t buttons, double rangeMinimum,
            double rangeMaximum, double minimumPageSize);
    // The XML path: range 0..1, minimum page size 0.1; the children come with the attributes.
    MZoomer(MControl* parent, const MString& name);
    ~MZoomer() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;

    void SetViewStart(double start);
    void SetViewLength(double length);
    void SetRangeAndView(double rangeMinimum, double rangeMaximum, double viewStart, double viewLength);
    // Null unbinds.
    void BindViewVariables(double* start, double* end);

    // The button actions: they notify.
    void ZoomIn();
    void ZoomOut();
    void ZoomDefault();
    // Keep the coordinate x in place on screen; they do not notify.
    void ZoomInAt(double x);
    void ZoomOutAt(double x);
    // Clamps the view and shows it on the bar, the buttons and the bound variables.
    void Update(bool notify);

    double GetRangeMinimum() const { return rangeMinimum_; }
    double GetRangeMaximum() const { return rangeMaximum_; }
    double GetMinimumPageSize() const { return minimumPageSize_; }
    double GetViewStart() const { return viewStart_; }
    double GetViewLength() const { return viewLength_; }
    MScrollBar* GetScrollBar() const { return scrollBar_; }
    MButton* GetZoomInButton() const { return zoomIn_; }
    MButton* GetZoomOutButton() const { return zoomOut_; }
    MButton* GetDefaultButton() const { return zoomDefault_; }

private:
    void Build(int32_t orientation, uint8_t buttons);
    MButton* CreateButton(const char* name, MStdIcon icon, bool (MZoomer::*onClick)(MOnClickParams*));
    bool OnScrollBarNotify(MOnNotifyParams* params);
    bool OnZoomInClick(MOnClickParams*);
    bool OnZoomOutClick(MOnClickParams*);
    bool OnZoomDefaultClick(MOnClickParams*);

    MScrollBar* scrollBar_ = nullptr;
    MButton* zoomIn_ = nullptr;
    MButton* zoomOut_ = nullptr;
    MButton* zoomDefault_ = nullptr;
    double rangeMinimum_ = 0.0;
    double rangeMaximum_ = 1.0;
    double minimumPageSize_ = 0.1;
    double viewStart_ = 0.0;
    double viewLength_ = 1.0;
    double* startVariable_ = nullptr;
    double* endVariable_ = nullptr;
    bool horizontal_ = false;
    static constexpr double ZoomFactor = 0.8;
    static constexpr double ScrollStepFraction = 0.15;
};
