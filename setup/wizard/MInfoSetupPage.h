#pragma once

#include "setup/wizard/MSetupPage.h"

#include <utility>
#include <vector>

class MCheckBox;
class MStaticHeader;
class MStaticMultiLine;
class MXMLItem;

// The page of an event element of the install script ("onstart",
// "onsuccess", "onabort", "onerror"): shows its info texts one after the
// other and runs the execute entries it passes. An execute entry with a
// text is offered as a check box; the final page may offer "Search for
// updates". A missing element acts as an empty one: the page is skipped.
class MInfoSetupPage : public MSetupPage {
public:
    MInfoSetupPage(MSetupWindow* window, const MString& name, MXMLItem* element, bool updateFlag);

    int32_t SkipPage(int32_t direction) override;
    int32_t OnNext() override;
    void OnAbort() override;

    // The title and STML text of an info element: a built-in pair for its
    // "type", else its "title" and its text.
    std::pair<MString, MString> GetDefaultTexts(MXMLItem& info) const;
    // The next info element from the position on, or null; runs the enabled
    // execute entries it passes.
    MXMLItem* AdvanceToNextInfo();
    bool OnCheckBoxChanged(MOnNotifyParams* params);

    MStaticHeader* GetHeader() const { return header_; }
    MStaticMultiLine* GetTextControl() const { return text_; }
    const std::vector<MCheckBox*>& GetCheckBoxes() const { return boxes_; }
    // The title and STML text shown now.
    const MString& GetShownTitle() const { return shownTitle_; }
    const MString& GetShownText() const { return shownText_; }

private:
    void RunExecute(MXMLItem& execute);

    MStaticHeader* header_ = nullptr;
    MStaticMultiLine* text_ = nullptr;
    MXMLItem* element_;
    int32_t position_ = 0;
    MString shownTitle_;
    MString shownText_;
    std::vector<MCheckBox*> boxes_;
};
