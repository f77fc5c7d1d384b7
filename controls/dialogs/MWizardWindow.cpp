/*
 * Base window for multi-page wizards. A derived class calls AddPageTitle once per page before
 * CreateControls, which builds one page container per title in a switch layout, Previous and Next
 * buttons, and a time line over the titles. currentPage_ drives Actualise, which shows the page,
 * moves the time line and updates the buttons. OnNext and OnPrevious first consult CanGoNext and
 * CanGoBack, which allow everything by default.
 */
#include "controls/dialogs/MWizardWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/scrolling/MTimeLine.h"
#include "foundation/text/MTranslation.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/layout/MLayoutSwitch.h"

namespace {

constexpr int32_t ButtonTextFlags = 0x18;

MContent ButtonText(const char* text) { return MContent(TranslateText(MString(text)), ButtonTextFlags); }

} // namespace

MWizardWindow::MWizardWindow(const MString& name, const MString& title) : MWindow(nullptr, name, title)
{
    SetShowHelp(ButtonClose | ButtonHelp);
}

MWizardWindow::~MWizardWindow() = default;

bool MWizardWindow::CanGoNext(int32_t) { return true; }

bool MWizardWindow::CanGoBack(int32_t) { return true; }

void MWizardWindow::AddPageTitle(const MContent& title)
{
    // The window keeps its own copy with alignment reset to 0.
    auto* copy = new MContent(title);
    copy->SetAlignment(0);
    titles_.Add(copy);
}

void MWizardWindow::CreateControls()
{
    pagesContainer_ = new MContainer(this, MString("Pages"));
    SetLayout(pagesContainer_);
    switchLayout_ = new MLayoutSwitch(pagesContainer_);
    buttonLayout_ = new MLayoutBottom(this);
    previous_ = new MButton(this, MString("Previous"), ButtonText("Previous"));
    previous_->SetFont(int32_t(MStdFont::Large2));
    previous_->ClickedEvent.AddHandler(this, &MWizardWindow::OnPrevious);
    buttonLayout_->AddControl(previous_);
    next_ = new MButton(this, MString("Next"));
    next_->SetFont(int32_t(MStdFont::Large2));
    next_->ClickedEvent.AddHandler(this, &MWizardWindow::OnNext);
    buttonLayout_->AddControl(next_);
    // The page count is fixed at the number of titles present at this point.
    for (int32_t i = 0; i < titles_.GetCount(); ++i) {
        auto* page = new MContainer(pagesContainer_, MString("Page") + MString::FromInt64(i));
        switchLayout_->AddControl(page);
        pages_.Add(page);
    }
    timeLine_ = new MTimeLine(this, MString("TimeLine"), &titles_);
    (new MLayoutBottom(this))->AddControl(timeLine_);
}

void MWizardWindow::Actualise()
{
    MWindow::Actualise();
    // Until CreateControls has run the buttons do not exist, so only the base window is updated.
    if (!next_)
        return;
    const int32_t last = pages_.GetCount() - 1;
    previous_->SetEnabled(currentPage_ > 0);
    next_->SetContent(ButtonText(currentPage_ < last ? "Next" : "Finish"));
    timeLine_->SetCurrentIndex(currentPage_);
    // The range check also covers a wizard with no pages, where last is -1.
    if (currentPage_ >= 0 && currentPage_ <= last)
        switchLayout_->Select(pages_.GetItem(currentPage_));
}

void MWizardWindow::UpdateRectangles()
{
    // Actualise runs first, so the button text and the visible page are set before the layout is
    // measured.
    Actualise();
    MWindow::UpdateRectangles();
}

bool MWizardWindow::OnNext(MOnClickParams*)
{
    // A refusal keeps both the page and the window open.
    if (!CanGoNext(currentPage_))
        return true;
    if (currentPage_ < pages_.GetCount() - 1) {
        ++currentPage_;
        Relayout();
    } else {
        // For example, with three pages and currentPage_ at 2, Next acts as Finish and ends the
        // modal loop with Ok.
        EndModal(int32_t(MModalValue::Ok));
    }
    return true;
}

bool MWizardWindow::OnPrevious(MOnClickParams*)
{
    if (CanGoBack(currentPage_) && currentPage_ > 0) {
        --currentPage_;
        Relayout();
    }
    return true;
}
