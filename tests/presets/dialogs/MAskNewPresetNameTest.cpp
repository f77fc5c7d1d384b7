/*
 * Tests MAskNewPresetName in two ways. ScriptedQuestion swaps the ask-for-text hook for a queue of
 * scripted answers and records each question, while NewPresetDialog runs the real edit dialog with
 * queued headless answers and records both edit fields at each answer. Together they show that a
 * count of N proposes "Preset N+1" and that the existing "info" is offered. An empty name asks
 * again with the texts as the user left them, a cancel leaves the preset untouched, and the skip
 * flag asks nothing. Further tests cover NamedOwner's store path and MGetPresetCaption's three
 * outcomes.
 */
#include "presets/dialogs/MAskNewPresetName.h"

#include "controls/dialogs/MEditTextDialog.h"
#include "controls/edit/MEdit.h"
#include "platform/window/VirtualKeys.h"
#include "tests/presets/PresetTestOwners.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/value/MContent.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Answers the questions from a script: each answer gives the texts the user
// leaves in the two fields and whether OK was pressed; every question shown
// is recorded as "prompt|name|label|info".
struct ScriptedQuestion {
    struct Answer {
        bool ok;
        const char* name;
        const char* info;
    };

    explicit ScriptedQuestion(std::deque<Answer> script) : answers(std::move(script))
    {
        // The hook is global; the destructor removes it, so only one ScriptedQuestion may be live
        // at a time.
        MSetAskForTextAndInformation([this](const MContent& prompt, MString& text, MControl*,
                                            const MCharFilter::Interface& filter, const MString& label,
                                            MString& second) {
            shown.push_back(test::U8(prompt.GetText()) + "|" + test::U8(text) + "|" + test::U8(label) + "|"
                            + test::U8(second));
            // Each question's prompt must carry the same text flags that MGetPresetCaption gives a
            // found caption, as the PresetCaption test checks.
            EXPECT_EQ(prompt.GetTextFlags(), 0x18);
            EXPECT_TRUE(filter.Accept(MChar(u'~')) && filter.Accept(MChar(u' ')));
            // Running out of answers counts as a cancel, so a test that triggers more questions
            // than it scripted ends in a cancel and does not loop forever.
            if (answers.empty())
                return false;
            const Answer answer = answers.front();
            answers.pop_front();
            text = answer.name;
            second = answer.info;
            return answer.ok;
        });
    }
    ~ScriptedQuestion() { MSetAskForTextAndInformation(nullptr); }

    std::deque<Answer> answers;
    std::vector<std::string> shown;
};

const char* const Prompt = "Enter name of the new preset";

TEST(AskNewPresetName, ProposesTheNextNumberAndStoresBothTexts)
{
    ScriptedQuestion question({{true, "Preset 5", ""}});
    MXMLItem preset("preset");
    // A count of 4 gives the proposal "Preset 5"; the script accepts it unchanged.
    ASSERT_TRUE(MAskNewPresetName(&preset, 4, nullptr, false));
    EXPECT_EQ(question.shown, std::vector<std::string> {std::string(Prompt) + "|Preset 5|Information|"});
    EXPECT_EQ(test::Tree(preset), "preset(info= name=Preset 5)"); // "info" even when empty
}

TEST(AskNewPresetName, ProposesTheExistingInformation)
{
    ScriptedQuestion question({{true, "Lead", "bright"}});
    MXMLItem preset("preset");
    preset.SetAttribute("info", "warm pad");
    ASSERT_TRUE(MAskNewPresetName(&preset, 0, nullptr, false));
    EXPECT_EQ(question.shown,
              std::vector<std::string> {std::string(Prompt) + "|Preset 1|Information|warm pad"});
    EXPECT_EQ(test::Tree(preset), "preset(info=bright name=Lead)");
}

TEST(AskNewPresetName, EmptyNameAsksAgainWithTheTextsAsLeft)
{
    ScriptedQuestion question({{true, "", "kept"}, {true, "Bass", "kept too"}});
    MXMLItem preset("preset");
    ASSERT_TRUE(MAskNewPresetName(&preset, 1, nullptr, false));
    // The second question shows the name left empty and "kept" as the info, not the original
    // proposal, because the hook writes each answer back into text and second.
    EXPECT_EQ(question.shown,
              (std::vector<std::string> {std::string(Prompt) + "|Preset 2|Information|",
                                         std::string(Prompt) + "||Information|kept"}));
    EXPECT_EQ(test::Tree(preset), "preset(info=kept too name=Bass)");
}

TEST(AskNewPresetName, CancelLeavesThePresetUntouched)
{
    // There are two ways to cancel: at once, or after an empty name. The size check shows every
    // scripted answer was used, one per question.
    const std::deque<ScriptedQuestion::Answer> scripts[]
        = {{{false, "Typed", "x"}}, {{true, "", "x"}, {false, "", "x"}}};
    for (const auto& script : scripts) {
        ScriptedQuestion question(script);
        MXMLItem preset("preset");
        preset.SetAttribute("info", "old");
        EXPECT_FALSE(MAskNewPresetName(&preset, 2, nullptr, false));
        EXPECT_EQ(question.shown.size(), script.size());
        EXPECT_EQ(test::Tree(preset), "preset(info=old)");
    }
}

TEST(AskNewPresetName, SkipFlagAsksNothing)
{
    // With an empty script any question would return false, so a true result also proves that
    // nothing was asked.
    ScriptedQuestion question({});
    MXMLItem preset("preset");
    preset.SetAttribute("name", "Kept");
    EXPECT_TRUE(MAskNewPresetName(&preset, 9, nullptr, true));
    EXPECT_TRUE(question.shown.empty());
    EXPECT_EQ(test::Tree(preset), "preset(name=Kept)");
}

// The text edit dialog itself, answered through the headless answer queue;
// each answer taken is recorded with what the dialog shows then.
class NewPresetDialog : public test::ControlWindowTest {
protected:
    NewPresetDialog()
    {
        // The observer runs as each queued answer is taken, so each record shows the dialog's
        // fields just before that answer acts.
        MSetModalAnswerObserver([this](MControl* window, const MModalAnswer&) {
            auto* dialog = dynamic_cast<MEditTextDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            shown.push_back(test::U8(dialog->GetEdit()->GetCaption()) + "|"
                            + test::U8(dialog->GetEdit()->GetText()) + "|"
                            + test::U8(dialog->GetSecondEdit()->GetCaption()) + "|"
                            + test::U8(dialog->GetSecondEdit()->GetText()));
        });
    }
    ~NewPresetDialog() override { MSetModalAnswerObserver(nullptr); }

    std::vector<std::string> shown;
};

TEST_F(NewPresetDialog, TypedNameReplacesTheProposalAndOkStoresBoth)
{
    MXMLItem preset("preset");
    preset.SetAttribute("info", "warm pad");
    test::AnswerType("", "Editor", "Lead");
    test::AnswerClick("", "Ok");
    ASSERT_TRUE(MAskNewPresetName(&preset, 4, nullptr, false));
    // The first record is taken before the typing and shows the proposal; the second is taken at
    // the Ok click and shows "Lead".
    EXPECT_EQ(shown,
              (std::vector<std::string> {std::string(Prompt) + "|Preset 5|Information|warm pad",
                                         std::string(Prompt) + "|Lead|Information|warm pad"}));
    EXPECT_EQ(test::Tree(preset), "preset(info=warm pad name=Lead)");
    // A count of zero shows that every queued answer was used.
    EXPECT_EQ(MCountModalAnswers(), 0);
}

TEST_F(NewPresetDialog, AnEmptiedNameShowsTheDialogAgainAndCancelStoresNothing)
{
    MXMLItem preset("preset");
    test::AnswerKey("", platform::window::VK_DELETE); // the proposal is selected: Delete empties it
    test::AnswerClick("", "Ok");
    test::AnswerClick("", "Cancel");
    EXPECT_FALSE(MAskNewPresetName(&preset, 0, nullptr, false));
    // There are three records for three answers: Delete and Ok on the first dialog, then Cancel on
    // the second, which opens with the emptied name.
    EXPECT_EQ(shown,
              (std::vector<std::string> {std::string(Prompt) + "|Preset 1|Information|",
                                         std::string(Prompt) + "||Information|",
                                         std::string(Prompt) + "||Information|"}));
    EXPECT_EQ(test::Tree(preset), "preset");
    EXPECT_EQ(MCountModalAnswers(), 0);
}

TEST(AskNewPresetName, NamedOwnerStoresOnlyAfterTheQuestion)
{
    test::NamedOwner owner;
    owner.level = 6;
    {
        ScriptedQuestion question({{false, "", ""}});
        MXMLItem preset("preset");
        // A cancelled question makes StorePreset return false before "level" is written, so the
        // preset stays bare.
        EXPECT_FALSE(owner.StorePreset(&preset, 3, nullptr, false));
        EXPECT_EQ(test::Tree(preset), "preset");
    }
    ScriptedQuestion question({{true, "Mine", "about"}});
    MXMLItem preset("preset");
    EXPECT_TRUE(owner.StorePreset(&preset, 3, nullptr, false));
    EXPECT_EQ(test::Tree(preset), "preset(info=about level=6 name=Mine)");
}

struct CaptionCase {
    const char* preset;
    bool found;
    const char* caption;
};

TEST(PresetCaption, NameOrUnnamedOrNone)
{
    // A name gives itself, an empty name gives "Unnamed preset", and no name attribute returns
    // false and leaves the content's "default" text and zero flags alone.
    const CaptionCase cases[] = {
        {"<preset name=\"Lead\"/>", true, "Lead"},
        {"<preset name=\"\"/>", true, "Unnamed preset"},
        {"<preset info=\"x\"/>", false, "default"},
    };
    for (const CaptionCase& c : cases) {
        MXMLItem preset;
        test::ParseXml(preset, c.preset);
        MContent content("default", 0);
        EXPECT_EQ(MGetPresetCaption(&preset, content), c.found) << c.preset;
        EXPECT_EQ(test::U8(content.GetText()), c.caption) << c.preset;
        EXPECT_EQ(content.GetTextFlags(), c.found ? 0x18 : 0) << c.preset;
    }
}

} // namespace
