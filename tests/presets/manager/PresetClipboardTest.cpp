/*
 * Checks clipboard copy and paste through the preset manager. Copy puts the owner's stored state
 * on the clipboard in the manager's own format without asking any question. Paste hands that
 * element to the owner's load and raises the applied event only when the owner accepts. A pasted
 * element may come from another owner type, since both share one format. Text put on the clipboard
 * by other means, a refused load, or a load that throws makes paste return false.
 */
#include "foundation/system/MClipboard.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "tests/presets/PresetManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::ButtonLog;
using test::EventLog;
using test::NamedOwner;
using test::PictureOwner;

// Any question asked counts here and is cancelled.
struct QuestionCounter {
    // Installs the hook for as long as this object lives, so any text question asked during a test
    // is counted and cancelled, never shown.
    QuestionCounter()
    {
        MSetAskForTextAndInformation([this](const MContent&, MString&, MControl*,
                                            const MCharFilter::Interface&, const MString&, MString&) {
            ++questions;
            return false;
        });
    }
    // Removes the hook, so later tests get the default question again.
    ~QuestionCounter() { MSetAskForTextAndInformation(nullptr); }
    int questions = 0;
};

TEST(PresetClipboard, CopyPutsOneElementNamedAfterTheIdWithoutAsking)
{
    QuestionCounter counter;
    NamedOwner owner;
    owner.level = 42;
    ASSERT_TRUE(owner.manager.ClipboardCopy());
    EXPECT_EQ(counter.questions, 0);
    MXMLItem copied;
    MClipboard::GetXML(owner.manager.GetClipboardFormat(), copied);
    // The element is named after the manager's id "TestNamed" and carries the owner's level.
    EXPECT_EQ(test::Tree(copied), "TestNamed(level=42)");
    // The same format number for every call.
    EXPECT_EQ(owner.manager.GetClipboardFormat(), MPresetManagerT<PictureOwner>::GetClipboardFormat());
}

TEST(PresetClipboard, PasteAppliesAndLeavesTheCurrentPreset)
{
    NamedOwner owner;
    test::WritePresetFile(owner.manager, "<preset name=\"Lead\" level=\"3\"/>");
    ButtonLog button;
    owner.manager.SetPresetsButton(&button);
    ASSERT_TRUE(owner.manager.StepPreset(1));
    owner.level = 8;
    ASSERT_TRUE(owner.manager.ClipboardCopy());
    owner.level = 0;
    EventLog log;
    owner.manager.PresetAppliedEvent.AddHandler(&log, &EventLog::On);

    ASSERT_TRUE(owner.manager.ClipboardPaste());
    // The pasted level 8 replaces 0, and "Lead", made current by the step, stays current.
    EXPECT_EQ(owner.level, 8);
    EXPECT_EQ(log.senders, std::vector<MObject*> {&owner});
    EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), "Lead");
    EXPECT_EQ(button.captions, std::vector<std::string> {"Lead"}); // the step's caption only
}

TEST(PresetClipboard, PasteWithoutOwnDataChangesNothing)
{
    NamedOwner owner;
    owner.level = 5;
    EventLog log;
    owner.manager.PresetAppliedEvent.AddHandler(&log, &EventLog::On);
    MClipboard::SetText("copied elsewhere"); // replaces the whole clipboard
    // Paste fails with nothing loaded, no event raised and the level unchanged.
    EXPECT_FALSE(owner.manager.ClipboardPaste());
    EXPECT_EQ(owner.level, 5);
    EXPECT_TRUE(owner.loaded.empty());
    EXPECT_TRUE(log.senders.empty());
}

TEST(PresetClipboard, ForeignElementIsHandedToTheOwner)
{
    PictureOwner picture;
    picture.value = "#102030";
    ASSERT_TRUE(picture.manager.ClipboardCopy());
    NamedOwner named;
    named.level = 4;
    // The named owner's load finds no "level" in the colour's element.
    ASSERT_TRUE(named.manager.ClipboardPaste());
    EXPECT_EQ(named.loaded, std::vector<std::string> {"TestPicture(value=#102030)"});
    // With no "level" in the pasted colour element, the named owner's level falls to 0.
    EXPECT_EQ(named.level, 0);

    named.refuse = true;
    EventLog log;
    named.manager.PresetAppliedEvent.AddHandler(&log, &EventLog::On);
    // With the owner refusing, paste returns false and no applied event is raised.
    EXPECT_FALSE(named.manager.ClipboardPaste());
    EXPECT_TRUE(log.senders.empty());
}

TEST(PresetClipboard, OwnerFailureIsDropped)
{
    NamedOwner owner;
    ASSERT_TRUE(owner.manager.ClipboardCopy());
    owner.throwOnLoad = true;
    // The load is attempted once and throws, and paste reports false instead of passing the
    // exception on.
    EXPECT_FALSE(owner.manager.ClipboardPaste());
    EXPECT_EQ(owner.loaded.size(), 1u);
}

} // namespace
