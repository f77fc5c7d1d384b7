/*
 * Implements the progress window. The constructor builds a header, a Cancel button, a statistics
 * row and four information/bar pairs, then hides the pairs above the bar count. Reports update
 * positions_, and Refresh recomputes every visible bar from the innermost outward, updates the
 * times and, at most every 100 ms, paints and serves the window's own messages so it stays
 * responsive while the GUI thread works. A timer, restarted on each layout pass, refreshes the
 * statistics every second between reports. Cancel asks for confirmation and sets a flag that the
 * next report turns into an exception.
 */
#include "controls/dialogs/MProgressWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MPanelGradient.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/core/MException.h"
#include "foundation/core/MStandardErrors.h"
#include "foundation/system/MStopwatch.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t SingleLineCentred = 0x18;
constexpr uint8_t VerticalCentre = 8;

// Equality with a 1e-20 tolerance, so only practically identical values count as equal: 0.5 and
// 0.5000001 differ.
bool Differs(double a, double b) { return std::fabs(a - b) >= 1e-20; }

// Absolute difference of unsigned values without wrap-around: Distance(1050, 1000) and
// Distance(1000, 1050) are both 50.
uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

} // namespace

MProgressWindow::MProgressWindow(MControl* owner, bool showCancel, int32_t barCount, const MString& title,
                                 const MContent& firstInfoLine, double minimum, double maximum, double position)
    : MControl(nullptr, MString())
{
    SetShowHelp(ButtonMinimize);
    SetFlag62(false);
    // Set before the bars exist because each bar's initial SetValue reads positions_; the other
    // rows start at 0.
    positions_[0] = position;
    const MString shownTitle = title.IsEmpty() ? TranslateText(MString("Wait please...")) : title;
    InitializeWindow(owner, shownTitle, true, MPoint(0, 0), MPoint(1, 1));
    SetResizable(false);
    SetAutoSaveState(false);
    SetCloseOnEscape(false);
    SetAutoDetectMinimalSize(true);
    SetFlag(FlagSizesAdapted, false);
    SetFlag26(false);
    SetUseWindowBorders(true);
    SetCaptionType(int32_t(MCaptionType::None));

    auto* header = new MPanelGradientBlack(this, MString("gradient"), MContent(shownTitle, SingleLineCentred));
    header->SetFont(int32_t(MStdFont::Large3));
    (new MLayoutTop(this))->AddControl(header);

    new MLayoutOccupyBorder(this, 8, 8, 8, 8);

    cancelButton_ = new MButton(this, MString("cancel"),
                                MContent(TranslateText(MString("Cancel")), MStdIcon::Cancel));
    cancelButton_->SetMinClientSizeY(std::max(cancelButton_->GetMinClientSize().y, 24));
    cancelButton_->ClickedEvent.AddHandler(this, &MProgressWindow::OnCancelClicked);
    // The button always exists; showCancel only decides its visibility, which ShowCancelButton can
    // turn on later.
    cancelButton_->SetVisible(showCancel);
    (new MLayoutBottom(this))->AddControl(cancelButton_);

    statisticsContainer_ = new MContainer(this, MString("StatisticsContainer"));
    (new MLayoutBottom(this))->AddControl(statisticsContainer_);
    auto* image = new MStatic(statisticsContainer_, MString("image"), MContent(MStdBitmap::Notice, 0), false);
    (new MLayoutLeft(statisticsContainer_))->AddControl(image);
    statistics_ = new MStatic(statisticsContainer_, MString("Statistics"), MContent(MString(), SingleLineCentred),
                              true);
    statistics_->SetMinClientSizeX(250);
    customStatisticsStatic_ = new MStatic(statisticsContainer_, MString("CustomStatistics"),
                                          MContent(MString(), SingleLineCentred), true);
    auto* statisticsRow = new MLayoutHorizontal(statisticsContainer_);
    statisticsRow->AddControl(statistics_);
    statisticsRow->AddControl(customStatisticsStatic_);

    auto* rows = new MLayoutVertical(this);
    // All four pairs are created whatever barCount is, so SetBarCount only shows or hides them;
    // every bar gets the same minimum and maximum.
    for (int32_t i = 0; i < MaxBars; ++i) {
        auto* info = new MStatic(this, MString("info"), i == 0 ? firstInfoLine : MContent(MString(), SingleLineCentred),
                                 false);
        info->SetLayoutRatio(MPoint(100, 100));
        info->SetLayoutBorder(MPoint(10, 10));
        info->SetMinClientSizeY(40);
        rows->AddControl(info);
        infoLines_[i] = info;
        auto* bar = new MProgressBar(this, MString("progress"), minimum, maximum);
        bar->SetValue(positions_[i]);
        bar->SetLayoutBorder(MPoint(3, 3));
        rows->AddControl(bar);
        bars_[i] = bar;
    }
    SetBarCount(barCount);
    SetRaiseOnCancel(true);
    // ShowStatistics must precede RestartClock, which sets startTime_ only while the statistics
    // flag is set; otherwise startTime_ would stay 0.
    ShowStatistics();
    RestartClock();
}

MProgressWindow::~MProgressWindow() { Stop(); }

void MProgressWindow::UpdateRectangles()
{
    MControl::UpdateRectangles();
    // The last bar is created last in the constructor, so a layout pass during construction
    // returns here before any bar is touched.
    if (!bars_[MaxBars - 1])
        return; // still being built
    // Restarts the one-second statistics timer from this layout pass.
    Stop();
    Start(StatisticsInterval);
    // The layout pass paints after it anyway; a repaint from inside it would paint a half-placed tree.
    UpdateBars(false);
}

void MProgressWindow::OnTimer() { UpdateStatistics(); }

void MProgressWindow::Open()
{
    MSynchronizationLocker locker = WriteLock();
    ShowPopup(OwnerKeep);
    Activate();
    RedrawNow();
}

void MProgressWindow::ShowCancelButton() { cancelButton_->SetVisible(true); }

void MProgressWindow::SetBarCount(int32_t count)
{
    MSynchronizationLocker locker = WriteLock();
    // For example, 0 gives 1 and 7 gives 4; rows at or above the count are hidden and the layout
    // is recomputed.
    barCount_ = std::clamp(count, 1, MaxBars);
    for (int32_t i = 0; i < MaxBars; ++i) {
        infoLines_[i]->SetVisible(i < barCount_);
        bars_[i]->SetVisible(i < barCount_);
    }
    Relayout();
}

void MProgressWindow::SetInfoText(int32_t line, const MContent& content)
{
    // Checked before the index, so a confirmed cancel throws even for a bad line.
    CheckCancelled();
    if (line < 0 || line >= MaxBars)
        MThrowIndexOutOfRange();
    infoLines_[line]->SetContent(content);
    // Painted and flushed at once, without the 100 ms throttle that UpdateBars applies.
    infoLines_[line]->RedrawNow();
    FlushMessagesOfThisWindow();
}

void MProgressWindow::SetRange(double minimum, double maximum)
{
    CheckCancelled();
    RestartClock();
    // Bar 0's position is pulled into the new range whatever the order of the bounds, so 50 with a
    // range of 0..20 becomes 20. Only bar 0 gets the new range.
    positions_[0] = std::clamp(positions_[0], std::min(minimum, maximum), std::max(minimum, maximum));
    bars_[0]->SetRange(minimum, maximum, positions_[0]);
    Refresh();
}

void MProgressWindow::SetPosition(double value)
{
    CheckCancelled();
    const double minimum = bars_[0]->GetMinimum();
    // Clamped into bar 0's range: with 0..100, a value of 130 becomes 100 and -5 becomes 0.
    const double v = std::clamp(value, std::min(minimum, bars_[0]->GetMaximum()),
                                std::max(minimum, bars_[0]->GetMaximum()));
    // A return to the minimum counts as a fresh run, so the clock restarts even when the position
    // is unchanged.
    if (!Differs(v, minimum))
        RestartClock();
    if (!Differs(v, positions_[0]))
        return;
    positions_[0] = v;
    // A new outer position starts each inner row's own position over at its bar's minimum; the
    // weights are kept.
    for (int32_t i = 1; i < barCount_; ++i)
        positions_[i] = bars_[i]->GetMinimum();
    Refresh();
}

void MProgressWindow::AdvanceProgress(double delta)
{
    CheckCancelled();
    // The delta is added to the last reported position of bar 0, and SetPosition then clamps the
    // sum.
    SetPosition(GetPosition() + delta);
}

void MProgressWindow::SetRowPosition(int32_t row, double position)
{
    if (row < 0 || row >= MaxBars)
        MThrowIndexOutOfRange();
    // Neither row setter refreshes. The value shows on the next Refresh or layout pass, and rows
    // at or above the bar count are stored but unused.
    positions_[row] = position;
}

void MProgressWindow::SetRowWeight(int32_t row, double weight)
{
    if (row < 0 || row >= MaxBars)
        MThrowIndexOutOfRange();
    weights_[row] = weight;
}

void MProgressWindow::Refresh()
{
    CheckCancelled();
    UpdateBars(true);
}

void MProgressWindow::UpdateBars(bool repaint)
{
    double inner = 0.0;
    // Goes from the innermost visible row outward so each row can add its weighted inner bar. With
    // two rows, positions_[0] = 3 and weights_[0] = 1, an inner bar reading 0.5 sets bar 0 to 3.5.
    for (int32_t i = barCount_ - 1; i >= 0; --i) {
        bars_[i]->SetValue(weights_[i] * inner + positions_[i]);
        // Read back from the bar after its value is set, not taken from the computed sum.
        inner = bars_[i]->GetPosition();
    }
    UpdateStatistics();
    if (!repaint)
        return;
    const uint64_t now = MGetMilliseconds();
    // With the last repaint at 1000 ms, a call at 1050 skips painting and one at 1120 paints; the
    // bars hold their new values either way.
    if (Distance(now, lastRepaint_) < RepaintInterval)
        return;
    lastRepaint_ = now;
    RedrawNow();
    FlushMessagesOfThisWindow();
}

void MProgressWindow::RestartEstimate()
{
    Refresh();
    // Refresh runs first so bar 0's reading is current; that reading becomes the zero point of the
    // estimate.
    estimateBase_ = bars_[0]->GetPosition();
}

void MProgressWindow::RestartClock()
{
    if (GetFlag(FlagStatisticsShown))
        startTime_ = MGetMilliseconds();
}

void MProgressWindow::UpdateStatistics()
{
    if (!GetFlag(FlagStatisticsShown))
        return;
    double f = bars_[0]->GetPosition();
    // Rescales the progress made since the base: a base of 0.4 and a position of 0.7 give 0.5. A
    // base of 1.0 would divide by zero, so it is left unscaled.
    if (Differs(estimateBase_, 1.0))
        f = std::clamp((f - estimateBase_) / (1.0 - estimateBase_), 0.0, 1.0);
    const auto elapsed = int64_t((MGetMilliseconds() - startTime_) / 1000);
    // Whole seconds are used: 30 s elapsed at a fraction of 0.5 gives an estimate of 60 s and 30 s
    // remaining. A fraction at or below 1e-8 gives -1, which leaves the estimate fields empty.
    const int64_t estimated = f > 1e-8 ? int64_t(double(elapsed) / f) : -1;
    // Most reports leave the numbers as they were: the text is built and set only when they change.
    if (elapsed != shownElapsed_ || estimated != shownEstimated_) {
        shownElapsed_ = elapsed;
        shownEstimated_ = estimated;
        const MString text = MStringFormatter(TranslateText(MString("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}")))
                                 .Arg(MFormatDuration(elapsed))
                                 .Arg(estimated >= 0 ? MFormatDuration(estimated) : MString())
                                 .Arg(estimated >= 0 ? MFormatDuration(estimated - elapsed) : MString())
                                 .ToString();
        statistics_->SetContent(MContent(text, VerticalCentre));
    }
    // Applied once after each SetCustomStatistics; an empty text leaves the static as it was.
    if (customStatisticsChanged_ && !customStatistics_.IsEmpty()) {
        customStatisticsChanged_ = false;
        customStatisticsStatic_->SetContent(MContent(customStatistics_, VerticalCentre));
    }
}

void MProgressWindow::ShowStatistics()
{
    SetFlag(FlagStatisticsShown, true);
    statisticsContainer_->SetVisible(true);
}

void MProgressWindow::CheckCancelled()
{
    // With raise on cancel off nothing is thrown, and the caller polls IsCancelled instead.
    if (IsCancelled() && GetFlag(FlagRaiseOnCancel))
        throw MException(MString(), TranslateText(MString("Processing has been cancelled.")), 0);
}

void MProgressWindow::OnCancel()
{
    // Asked modally over this window with No as the default; only Yes sets the cancelled value to
    // 1.
    if (MMessageDialogWindow::AskQuestion(
            MContent(TranslateText(MString("Are you sure you want to cancel the operation?")), SingleLineCentred),
            this, false))
        cancelled_.Assign(MValueLink(uint8_t(1)));
}

bool MProgressWindow::OnCancelClicked(MOnClickParams*)
{
    OnCancel();
    return true;
}

std::unique_ptr<MProgressDialog> MOpenProgressDialog(MControl* owner, const MContent& firstInfoLine,
                                                     double maximum)
{
    // One bar over 0..maximum starting at 0, with Cancel visible and the default title. The window
    // is opened before it is returned, and destroying it stops the timer.
    auto window
        = std::make_unique<MProgressWindow>(owner, true, 1, MString(), firstInfoLine, 0.0, maximum, 0.0);
    window->Open();
    return window;
}
