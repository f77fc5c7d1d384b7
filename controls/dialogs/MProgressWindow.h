#pragma once

#include "foundation/core/MValueLink.h"
#include "ui/control/MControl.h"
#include "ui/window/MStandardDialogs.h"
#include "ui/window/MTimer.h"

#include <cstdint>

class MButton;
class MContainer;
class MContent;
class MProgressBar;
class MStatic;

// The non-modal window beside long work on the GUI thread: a header with the
// title, up to four nested pairs of an information line and a bar (bar 0 the
// whole job, each next one the current step of the bar above), the elapsed,
// estimated and remaining times and an optional Cancel button. Reports
// repaint and serve the window's messages at most every 100 ms; after a
// confirmed Cancel the next report throws (or, with raise on cancel off,
// IsCancelled turns true).
class MProgressWindow : public MControl, public MTimer, public MProgressDialog {
public:
    enum ProgressFlag : int32_t { FlagRaiseOnCancel = 87, FlagStatisticsShown = 88 };
    static constexpr int32_t MaxBars = 4;
    static constexpr uint64_t RepaintInterval = 100;
    static constexpr uint32_t StatisticsInterval = 1000;

    // Every bar gets the range; bar 0 starts at the position. An empty title is "Wait please...".
    MProgressWindow(MControl* owner, bool showCancel, int32_t barCount, const MString& title,
                    const MContent& firstInfoLine, double minimum, double maximum, double position);
    ~MProgressWindow() override;

    // Restarts the statistics timer and brings bars and statistics up to date;
    // it does not check for a cancel, so a relayout never throws.
    void UpdateRectangles() override;
    void OnTimer() override;

    // Shows the window without a modal loop, activated, and paints it at once.
    void Open();
    void ShowCancelButton();
    // Visible rows, clamped to 1..4.
    void SetBarCount(int32_t count);
    int32_t GetBarCount() const { return barCount_; }

    // Reports: each first throws when a confirmed cancel is to be raised.
    // Line 0..3, else "Index out of range.".
    void SetInfoText(int32_t line, const MContent& content) override;
    void SetRange(double minimum, double maximum);
    // Clamped to bar 0's range; the minimum restarts the clock; an unchanged position does nothing more.
    void SetPosition(double value);
    void AdvanceProgress(double delta) override;
    void Refresh();
    double GetPosition() const { return positions_[0]; }
    // The own position of a row (without the inner rows' part) and how much a full inner bar adds to it.
    void SetRowPosition(int32_t row, double position);
    void SetRowWeight(int32_t row, double weight);

    // The progress reached so far no longer counts in the time estimate.
    void RestartEstimate();
    void RestartClock();
    void UpdateStatistics();
    // Shown from the next statistics update on; neither checks for a cancel nor repaints.
    void SetCustomStatistics(const MString& text)
    {
        customStatistics_ = text;
        customStatisticsChanged_ = true;
    }
    void ShowStatistics();

    bool IsCancelled() const { return cancelled_.GetValue() != 0; }
    void CheckCancelled();
    // Asks whether to cancel; Yes sets the cancel flag.
    void OnCancel();
    void SetRaiseOnCancel(bool on) { SetFlag(FlagRaiseOnCancel, on); }

    MProgressBar* GetBar(int32_t row) const { return bars_[row]; }
    MStatic* GetInfoLine(int32_t row) const { return infoLines_[row]; }
    MStatic* GetStatisticsStatic() const { return statistics_; }
    MStatic* GetCustomStatisticsStatic() const { return customStatisticsStatic_; }
    MButton* GetCancelButton() const { return cancelButton_; }
    MContainer* GetStatisticsContainer() const { return statisticsContainer_; }

private:
    bool OnCancelClicked(MOnClickParams* params);
    // The bars from the innermost out, the statistics, and the throttled repaint when asked.
    void UpdateBars(bool repaint);

    int32_t barCount_ = 1;
    MProgressBar* bars_[MaxBars] = {};
    MStatic* infoLines_[MaxBars] = {};
    MStatic* statistics_ = nullptr;
    MStatic* customStatisticsStatic_ = nullptr;
    MContainer* statisticsContainer_ = nullptr;
    MButton* cancelButton_ = nullptr;
    // The monotonic clock's milliseconds: a wall-clock step leaves the elapsed time alone.
    uint64_t startTime_ = 0;
    double estimateBase_ = 0.0;
    double weights_[MaxBars] = {1.0, 1.0, 1.0, 1.0};
    double positions_[MaxBars] = {};
    MValueLink cancelled_ {uint8_t(0)};
    MString customStatistics_;
    bool customStatisticsChanged_ = false;
    // The numbers the statistics text shows (-1: no estimate; -2: nothing shown yet).
    int64_t shownElapsed_ = -2;
    int64_t shownEstimated_ = -2;
    uint64_t lastRepaint_ = 0;
};
