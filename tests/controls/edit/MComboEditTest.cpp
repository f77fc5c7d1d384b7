/*
 * Tests a combo edit: a drop-down menu opened by Up, Down or its menu button, with a choice that
 * sets the text without notifying. Typing obeys filters and length limits as in a plain edit. Menu
 * items come from XML or a string list, and the control generates a help document. The fixture
 * builds each combo from a parsed XML element, places it where EditTest places edits and shares
 * EditTest's shown flag, so the window is shown once. Menu choices and button clicks are posted,
 * so the tests call Deliver before checking their effect.
 */
#include "controls/edit/MComboEdit.h"

#include "controls/basic/MButton.h"
#include "controls/lists/MMenu.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/containers/MStringList.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/Headless.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/controls/edit/EditTestSupport.h"
#include "tests/controls/lists/ListBoxTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "ui/layout/MLayout.h"

using namespace test;
namespace vk = platform::window;

namespace {

// A combo edit of "a", "b" and "c" in the edit fixture's shown window.
class ComboEditTest : public EditTest {
protected:
    ComboEditTest()
    {
        // Every test starts from this combo with the three items a, b and c.
        combo = MakeCombo(
            R"(<comboedit><items><item text="a"/><item text="b"/><item text="c"/></items></comboedit>)");
    }
    MComboEdit* MakeCombo(const char* xml)
    {
        auto* made = new MComboEdit(window.get(), MString("combo"), MString());
        MXMLItem element;
        ParseElement(element, xml);
        made->LoadXmlAttributes(element);
        PlaceOverlayAt(made, MPoint(10, 10), MPoint(200, 20));
        // Same flag as in MakeEdit, so a window already shown by an edit is not shown again.
        if (!shown) {
            ShowWindow(window.get());
            shown = true;
        }
        made->UpdateClientRects();
        return made;
    }
    bool MenuOpen() const
    {
        // The menu counts as open only when it is both flagged shown and visible.
        return combo->GetMenu().GetFlag(MControl::FlagShown) && combo->GetMenu().IsVisible();
    }

    MComboEdit* combo = nullptr;
};

TEST_F(ComboEditTest, DownOpensTheDropDownAtThePointerAndAChoiceSetsTheTextQuietly)
{
    ASSERT_EQ(combo->GetMenu().GetItemCount(), 3);
    NotifyCounter counter(combo);
    // Both Down and Up open the menu at the pointer. Down then chooses item 1 (b) and Up item 2
    // (c), so the text ends as "c".
    for (const int32_t key : {vk::VK_DOWN, vk::VK_UP}) {
        // The headless pointer is moved so the menu's window position can be compared with it.
        vk::headless::MovePointer({321, 123});
        EXPECT_EQ(Key(combo, key), 1);
        EXPECT_EQ(KeyRelease(combo, key), 1);
        ASSERT_TRUE(MenuOpen()) << key;
        EXPECT_EQ(combo->GetMenu().GetWindow()->GetPosition(), MPoint(321, 123));
        combo->GetMenu().SelectItem(key == vk::VK_DOWN ? 1 : 2, false);
        combo->GetMenu().ActivateCurrent();
        // The choice is posted; Deliver applies it, setting the text and closing the menu.
        Deliver();
        EXPECT_FALSE(MenuOpen());
    }
    EXPECT_EQ(Text(combo), "c");
    EXPECT_EQ(counter.count, 0) << "a choice from the drop-down notifies nobody";

    // Without a choice the text stays; read-only combo edits open and take a choice too.
    Key(combo, vk::VK_DOWN);
    // A cancelled menu leaves the earlier choice "c" in place.
    combo->GetMenu().Cancel();
    Deliver();
    EXPECT_EQ(Text(combo), "c");
    // Read-only blocks typing but not the drop-down: a choice still sets the text to "b".
    combo->SetReadOnly(true);
    Key(combo, vk::VK_DOWN);
    ASSERT_TRUE(MenuOpen());
    combo->GetMenu().SelectItem(1, false);
    combo->GetMenu().ActivateCurrent();
    Deliver();
    EXPECT_EQ(Text(combo), "b");
}

TEST_F(ComboEditTest, TheMenuButtonOpensTheDropDown)
{
    MButton* button = combo->GetMenuButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetId().ToUTF8(), "Menu");
    EXPECT_TRUE(button->GetFlag(MControl::FlagUseParentHelp));
    button->Click(0, 0);
    Deliver();
    EXPECT_TRUE(MenuOpen());
    combo->GetMenu().Cancel();
    // The side layouts in the order they were made: the bars, the keyboard button, the menu button.
    const std::vector<MLayout*>& layouts = combo->GetLayouts();
    // Four side layouts are expected: index 2 holds the keyboard button and index 3 the menu
    // button.
    ASSERT_EQ(layouts.size(), 4u);
    EXPECT_EQ(layouts[2]->GetControls().GetItem(0), combo->GetKeyboardButton());
    EXPECT_EQ(layouts[3]->GetControls().GetItem(0), button);
}

TEST_F(ComboEditTest, TypingWorksAsInAnEditAndSpaceInsertsASpace)
{
    NotifyCounter counter(combo);
    // The integer filter drops "a" and the space from "1a 2", leaving "12".
    combo->SetFilter(&MCharFilter::IntegerFilter());
    Type(combo, u"1a 2");
    EXPECT_EQ(Text(combo), "12");
    combo->SetFilter(&MCharFilter::AllFilter());
    // The Space key-down is taken, returning 1, but inserts nothing. The space comes from the Char
    // event, and the limit of 5 cuts " xyz" after "xy": "12" + " xy" = "12 xy".
    combo->SetMaxLength(5);
    EXPECT_EQ(Key(combo, vk::VK_SPACE), 1);
    Type(combo, u" xyz");
    EXPECT_EQ(Text(combo), "12 xy");
    EXPECT_FALSE(MenuOpen()) << "Space does not open the drop-down";
    Deliver();
    // Typing, unlike a menu choice, notifies once the posted events are delivered.
    EXPECT_GT(counter.count, 0);
    EXPECT_NE(combo->GetKeyboardButton(), nullptr);
    const MPoint at = combo->ControlToWindow(MPoint(5, 5));
    // A right-button release inside the combo opens its context menu with four items.
    combo->OnSystemEvent(MSystemEvent(MSystemEvent::RightUp, at, 0));
    ASSERT_NE(combo->GetContextMenu(), nullptr);
    EXPECT_EQ(combo->GetContextMenu()->GetItemCount(), 4);
    combo->GetContextMenu()->Cancel();
}

TEST_F(ComboEditTest, XmlItemsAreRequiredToHaveAText)
{
    MXMLItem bare;
    // After loading, even an element with no items has an items subitem, and the menu stays empty.
    ParseElement(bare, "<comboedit/>");
    MComboEdit empty(window.get(), MString("empty"), MString());
    empty.LoadXmlAttributes(bare);
    EXPECT_NE(bare.FindSubItem(MString("items")), nullptr);
    EXPECT_EQ(empty.GetMenu().GetItemCount(), 0);

    MXMLItem broken;
    ParseElement(broken, R"(<comboedit><items><item text="a"/><item/></items></comboedit>)");
    MComboEdit other(window.get(), MString("other"), MString());
    // Any item without a text attribute makes loading throw, even after a valid item.
    EXPECT_EQ(ExceptionMessage([&] { other.LoadXmlAttributes(broken); }),
              "Could not find required attribute (text).");

    MStringList texts;
    texts.Add(MString("x"));
    // SetItems replaces the three XML items with the single "x".
    combo->SetItems(texts);
    ASSERT_EQ(combo->GetMenu().GetItemCount(), 1);
    EXPECT_EQ(combo->GetMenu().GetItem(0)->GetValueText().ToUTF8(), "x");
}

TEST_F(ComboEditTest, HelpAddsTheMenuRowAfterTheEditsRows)
{
    MXMLItem doc(nullptr, MString("control"));
    combo->GenerateDoc(doc);
    EXPECT_EQ(doc.GetAttribute(MString("controlname"), "").ToUTF8(), Translated("Combo-edit"));
    EXPECT_EQ(
        doc.GetAttribute(MString("control"), "").ToUTF8(),
        Translated("Combo-edit control is editable like normal editor, however you can use button located on "
                   "the right side to show a menu containing predefined values "));
    // The generated help has six rows, and the menu row is the last one.
    ASSERT_EQ(doc.GetChildCount(), 6);
    EXPECT_EQ(
        doc.GetChild(5)->GetText().ToUTF8(),
        Translated("<control>Up, Down or Space key</control> or a click on the button shows the menu."));
}

} // namespace
