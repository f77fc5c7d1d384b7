#pragma once

#include "foundation/containers/MList.h"
#include "ui/control/MWindow.h"
#include "ui/value/MContent.h"

#include <cstdint>

class MButton;
class MContainer;
class MLayout;
class MLayoutSwitch;
class MTimeLine;

// A modal window that walks through a fixed sequence of pages, one shown at a
// time, with a time line of the page titles above the Previous and Next
// buttons. Next on the last page reads "Finish" and ends the window with ok;
// closing it gives cancel. A derived class adds the page titles, calls
// CreateControls and fills the page containers.
class MWizardWindow : public MWindow {
public:
    MWizardWindow(const MString& name, const MString& title);
    ~MWizardWindow() override;

    // Shows the current page and sets the captions before every layout pass.
    void UpdateRectangles() override;
    void Actualise() override;

    // Asked before leaving a page forwards or backwards; true lets it go.
    virtual bool CanGoNext(int32_t page);
    virtual bool CanGoBack(int32_t page);

    // Once per page, before CreateControls: a centred copy becomes the page's title.
    void AddPageTitle(const MContent& title);
    void CreateControls();

    bool OnNext(MOnClickParams* params);
    bool OnPrevious(MOnClickParams* params);

    // Callers keep the index inside the pages.
    MContainer* GetPage(int32_t index) const { return pages_.GetItem(index); }
    int32_t GetPageCount() const { return pages_.GetCount(); }
    int32_t GetCurrentPage() const { return currentPage_; }
    MTimeLine* GetTimeLine() const { return timeLine_; }
    MButton* GetNextButton() const { return next_; }
    MButton* GetPreviousButton() const { return previous_; }
    MContainer* GetPagesContainer() const { return pagesContainer_; }

private:
    MList<MContent, MListOwnsItems> titles_;
    MContainer* pagesContainer_ = nullptr;
    MLayoutSwitch* switchLayout_ = nullptr;
    MTimeLine* timeLine_ = nullptr;
    MList<MContainer*> pages_;
    MButton* next_ = nullptr;
    MButton* previous_ = nullptr;
    MLayout* buttonLayout_ = nullptr;
    int32_t currentPage_ = 0;
};
