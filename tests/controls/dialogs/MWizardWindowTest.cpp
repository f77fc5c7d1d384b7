/*
 * Drives a wizard window through queued button clicks and checks its state each time a scripted
 * modal answer arrives. TestWizard adds one page per title before CreateControls and keeps the
 * wizard on any page listed in blocked by refusing CanGoNext. The fixture's answer observer first
 * delivers what the previous click posted and then records a Shown summary. Each recorded entry is
 * therefore the state just before that answer takes effect. Answers are queued with AnswerClick or
 * AnswerEnd before ShowModal runs the loop, and the result of ShowModal tells whether the last
 * page finished (Ok) or the wizard was cancelled.
 */
#include "controls/dialogs/MWizardWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/scrolling/MTimeLine.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <gmock/gmock.h>

#include <set>

using namespace test;
using testing::ElementsAre;

namespace {

// A wizard of the given page titles that refuses to leave the pages listed as blocked.
class TestWizard : public MWizardWindow {
public:
    // Titles must be added before CreateControls, which the tests expect to build one page per
    // title, with ids "Page0", "Page1" and so on inside the "Pages" container.
    TestWizard(const char* id, std::initializer_list<const char*> titles)
        : MWizardWindow(MString(id), MString("Test"))
    {
        for (const char* title : titles)
            AddPageTitle(MContent(MString(title), 0x18));
        CreateControls();
    }
    // A blocked page makes Next a no-op: with blocked = {1}, any number of Next clicks leaves the
    // current page at 1.
    bool CanGoNext(int32_t page) override { return !blocked.count(page); }

    std::set<int32_t> blocked;
};

// What the wizard shows when a scripted answer arrives.
std::string Shown(MWizardWindow* wizard)
{
    std::string visible;
    for (int32_t i = 0; i < wizard->GetPageCount(); ++i)
        if (wizard->GetPage(i)->IsVisible())
            visible += wizard->GetPage(i)->GetId().ToUTF8();
    return std::to_string(wizard->GetCurrentPage()) + " " + visible + " line "
        + std::to_string(wizard->GetTimeLine()->GetCurrentIndex()) + " "
        + (wizard->GetPreviousButton()->IsEnabled() ? "back " : "")
        + wizard->GetNextButton()->GetContent().GetText().ToUTF8();
}

class MWizardWindowTest : public ControlWindowTest {
protected:
    // Buttons get a fixed minimal size in the fixture's style before any wizard is laid out.
    MWizardWindowTest() { style->minimalSizes[int32_t(MControlType::Button)] = MPoint(60, 20); }

    std::unique_ptr<TestWizard> MakeWizard(std::initializer_list<const char*> titles)
    {
        auto wizard = std::make_unique<TestWizard>("wizard", titles);
        PrepareWindow(wizard.get(), "wizard", MPoint(400, 300));
        // The clicks are posted: each answer first delivers what the last one posted.
        MSetModalAnswerObserver([this](MControl* window, const MModalAnswer&) {
            Deliver();
            shown.push_back(Shown(static_cast<MWizardWindow*>(window)));
        });
        // Posted events are also delivered while the modal loop idles, which lets the last queued
        // click, such as Finish, take effect when no further answer arrives.
        MSetModalIdleHandler([this](MControl*) { Deliver(); });
        return wizard;
    }
    // The observer captures this and writes to shown, so it is cleared before the fixture is
    // destroyed.
    ~MWizardWindowTest() override { MSetModalAnswerObserver(nullptr); }

    std::vector<std::string> shown;
};

TEST_F(MWizardWindowTest, BuildsPagesButtonsAndTimeLine)
{
    auto wizard = MakeWizard({"One", "Two"});
    EXPECT_EQ(wizard->GetCaptionButtons(), MControl::ButtonClose | MControl::ButtonHelp);
    EXPECT_EQ(wizard->GetClientControl(), wizard->GetPagesContainer());
    EXPECT_EQ(wizard->GetPagesContainer()->GetId().ToUTF8(), "Pages");
    ASSERT_EQ(wizard->GetPageCount(), 2);
    EXPECT_EQ(wizard->GetPage(1)->GetId().ToUTF8(), "Page1");
    EXPECT_EQ(wizard->GetPage(1)->GetParent(), wizard->GetPagesContainer());
    EXPECT_EQ(wizard->GetNextButton()->GetFontId(), int32_t(MStdFont::Large2));
    EXPECT_EQ(wizard->GetPreviousButton()->GetContent().GetText().ToUTF8(), Translated("Previous"));
    EXPECT_EQ(wizard->GetTimeLine()->GetId().ToUTF8(), "TimeLine");
}

TEST_F(MWizardWindowTest, OnePageFinishesAtOnce)
{
    auto wizard = MakeWizard({"Only"});
    AnswerClick("wizard", "Next");
    EXPECT_EQ(wizard->ShowModal(nullptr), int32_t(MModalValue::Ok));
    // With one page, Next already reads Finish and Previous is disabled; the single click ends the
    // loop with Ok.
    EXPECT_THAT(shown, ElementsAre("0 Page0 line 0 " + Translated("Finish")));
}

TEST_F(MWizardWindowTest, ButtonsWalkThePagesAndTheLastFinishes)
{
    auto wizard = MakeWizard({"One", "Two", "Three"});
    for (const char* button : {"Next", "Next", "Previous", "Next", "Next"})
        AnswerClick("wizard", button);
    EXPECT_EQ(wizard->ShowModal(nullptr), int32_t(MModalValue::Ok));
    const std::string next = Translated("Next"), finish = Translated("Finish");
    // Traced: the clicks move the page 0 → 1 → 2 → 1 → 2, and each entry shows the page before its
    // click. The final Next on page 2, labelled Finish, ends the loop.
    EXPECT_THAT(shown,
                ElementsAre("0 Page0 line 0 " + next, "1 Page1 line 1 back " + next,
                            "2 Page2 line 2 back " + finish, "1 Page1 line 1 back " + next,
                            "2 Page2 line 2 back " + finish));
}

TEST_F(MWizardWindowTest, APageThatCannotGoOnKeepsTheWizard)
{
    auto wizard = MakeWizard({"One", "Two", "Three"});
    // The first Next moves to page 1. The next two are refused there, and the Cancel answer ends a
    // loop that the clicks alone cannot finish.
    wizard->blocked = {1};
    AnswerClick("wizard", "Next");
    AnswerClick("wizard", "Next");
    AnswerClick("wizard", "Next");
    AnswerEnd("wizard", MModalValue::Cancel);
    EXPECT_EQ(wizard->ShowModal(nullptr), int32_t(MModalValue::Cancel));
    EXPECT_EQ(wizard->GetCurrentPage(), 1);
    EXPECT_EQ(shown.back(), "1 Page1 line 1 back " + Translated("Next"));
}

TEST_F(MWizardWindowTest, TheCaptionsCloseCancels)
{
    auto wizard = MakeWizard({"One", "Two"});
    AnswerClick("wizard", "Next");
    // What the caption's Close button does: the close request, then Close.
    MSetModalIdleHandler([this](MControl* window) {
        Deliver();
        if (window->QueryClose())
            window->Close();
    });
    EXPECT_EQ(wizard->ShowModal(nullptr), int32_t(MModalValue::Cancel));
    EXPECT_EQ(wizard->GetCurrentPage(), 1);
}

} // namespace
