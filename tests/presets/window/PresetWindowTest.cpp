// The preset window's construction, its presets list, its saved state and
// its folder tree, for the named and the picture test owner.
#include "controls/basic/MButton.h"
#include "foundation/system/MDateTime.h"
#include "presets/manager/MPresetManagerT.h"
#include "tests/presets/window/PresetWindowFixture.h"
#include "tests/support/LoopbackServer.h"
#include "ui/control/MControlScopes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::NamedOwner;
using test::PictureOwner;
using test::PresetWindowTest;
using test::U8;
using NamedWindow = MPresetManagerT<NamedOwner>::PresetWindow;
using NamedTree = MPresetManagerT<NamedOwner>::PresetTree;

// Only the parent's direct children are searched, and the first child whose id matches is
// returned; a control nested deeper is not found, so the result is nullptr.
MControl* FindControl(MControl* parent, const char* id)
{
    for (MControl* child : parent->GetChildren())
        if (child->GetId() == MString(id))
            return child;
    return nullptr;
}

// The buttons of the window that are enabled, tree's first ("tree:add list:load ...").
std::string EnabledButtons(NamedWindow* window)
{
    std::string out;
    // The tree pane is walked before the list pane, so its buttons come first. Only enabled
    // MButton children count, each written as "paneId:childId". The result is empty when no button
    // is enabled.
    for (MControl* pane : {static_cast<MControl*>(window->GetTree()), static_cast<MControl*>(window->GetList())})
        for (MControl* child : pane->GetChildren())
            if (dynamic_cast<MButton*>(child) && child->IsEnabled())
                out += (out.empty() ? "" : " ") + U8(pane->GetId()) + ":" + U8(child->GetId());
    return out;
}

// The folders below the item, "A{B C}" style.
std::string Folders(const NamedTree* item)
{
    std::string out;
    // Captions of direct children are joined by single spaces, and a child that has children of
    // its own is followed by their list in braces. For example, A holding B and C, beside D, gives
    // "A{B C} D".
    for (int32_t i = 0; i < item->GetChildCount(); ++i) {
        const NamedTree* child = item->GetChild(i);
        out += (i ? " " : "") + U8(child->caption);
        if (child->GetChildCount())
            out += "{" + Folders(child) + "}";
    }
    return out;
}

// Gives the text of each list row, in row order.
std::vector<std::string> Rows(MListBox* list)
{
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
        rows.push_back(U8(list->GetItem(i)->GetText()));
    return rows;
}

// The local time a number of seconds before the moment given.
MDateTime SecondsBefore(const MDateTime& now, int64_t seconds)
{
    // The arithmetic treats ToSeconds()/86400 and MDate::GetDays() as day counts on one scale. It
    // assumes the total is not negative.
    const int64_t total = now.ToSeconds() - seconds;
    const int32_t days = int32_t(total / 86400);
    MDateTime t;
    // The search starts one year past now's, so the loop below steps down at least once and stops
    // at the latest year whose 1 January is on or before the day count.
    t.date.year = uint16_t(now.date.year + 1);
    while (MDate {t.date.year, 1, 1}.GetDays() > days)
        --t.date.year;
    t.date.SetDayOfYear(days - MDate {t.date.year, 1, 1}.GetDays());
    // The time of day comes from the remainder. For example, s = 45296 gives 45296/3600 = 12
    // hours, 2096/60 = 34 minutes and 56 seconds.
    const int32_t s = int32_t(total % 86400);
    t.time.hour = uint8_t(s / 3600);
    t.time.minute = uint8_t(s / 60 % 60);
    t.time.second = uint8_t(s % 60);
    return t;
}

// Each test gets fresh owners. Open, Deliver, Pump, answers, shown and editor come from
// PresetWindowTest.
class PresetWindow : public PresetWindowTest {
protected:
    NamedOwner named;
    PictureOwner picture;
};

TEST_F(PresetWindow, WithoutAFileShowsTheRootAloneAndTheFirstChangeCreatesIt)
{
    NamedWindow* window = Open(named);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetId(), MString("Presets_TestNamed"));
    EXPECT_EQ(window->GetRootItem()->GetChildCount(), 0);
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem());
    EXPECT_EQ(window->GetList()->GetItemCount(), 0);
    EXPECT_EQ(EnabledButtons(window), "tree:add tree:export tree:import listbox:add");
    EXPECT_EQ(window->GetInformationField(), nullptr); // presets carry no names yet
    EXPECT_FALSE(std::filesystem::exists(test::PresetFileOf(named.manager)));

    // The queued answer is taken by the dialog that AddPreset opens: Ok, with name "Lead" and info
    // "bright".
    answers.push_back({test::PresetDialogAnswer::Ok, "Lead", "bright"});
    named.level = 4;
    window->AddPreset();
    const std::string tree = test::PresetFileTree(named.manager);
    // The root element's name is the window id followed by "presets"; the comparison uses the text
    // before the first brace.
    EXPECT_EQ(tree.substr(0, tree.find('{')), "Presets_TestNamedpresets");
    EXPECT_NE(tree.find("info=bright name=Lead"), std::string::npos) << tree;
}

TEST_F(PresetWindow, PlainNamedPresetsAreCompressedBeforeTheWindowShows)
{
    // The file starts with two plain presets. After Open, both must carry "compressed" on disk, so
    // opening rewrites the file.
    test::WritePresetFile(named.manager, "<preset name=\"A\" level=\"3\"/><preset name=\"B\" level=\"5\"/>");
    NamedWindow* window = Open(named);
    MXMLItem file;
    file.LoadFromFile(MString::FromUTF8(test::PresetFileOf(named.manager).string()));
    ASSERT_EQ(file.GetChildCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(file.GetChild(i)->HasAttribute("compressed")) << test::Tree(file);
    EXPECT_EQ(Rows(window->GetList()), (std::vector<std::string> {"A", "B"}));
    // Named presets at the top level give the list a rename button and a read-only information
    // field.
    EXPECT_NE(FindControl(window->GetList(), "rename"), nullptr);
    ASSERT_NE(window->GetInformationField(), nullptr);
    EXPECT_TRUE(window->GetInformationField()->IsReadOnly());
}

TEST_F(PresetWindow, PresetsOnlyInFoldersOrAnUnnamedFirstGetNoRenameAndNoInformation)
{
    // Two layouts are checked: the only named preset sits inside a folder, or the first preset has
    // no name. Neither may get rename or information.
    for (const char* body : {"<Directory Name=\"F\"><preset name=\"A\"/></Directory>",
                             "<preset level=\"1\"/><preset name=\"B\"/>"}) {
        test::WritePresetFile(named.manager, body);
        NamedWindow* window = Open(named);
        EXPECT_EQ(FindControl(window->GetList(), "rename"), nullptr) << body;
        EXPECT_EQ(window->GetInformationField(), nullptr) << body;
    }
}

TEST_F(PresetWindow, RandomizerFoldersAreHiddenAtAnyDepthAndInAnyCase)
{
    // "randomizer" and "randomizer multi" appear in three cases, at top level and nested. Their
    // subfolders ("In") go with them, so only A and its B remain visible.
    const std::string body = "<Directory Name=\"randomizer\"><Directory Name=\"In\"/></Directory>"
                             "<Directory Name=\"A\"><Directory Name=\"RANDOMIZER MULTI\"/><Directory Name=\"B\"/>"
                             "</Directory><Directory Name=\"Randomizer Multi\"/>";
    test::WritePresetFile(named.manager, body);
    NamedWindow* window = Open(named);
    EXPECT_EQ(Folders(window->GetRootItem()), "A{B}");
    // They stay in the file.
    window->Save();
    EXPECT_NE(test::FileBytes(test::PresetFileOf(named.manager)).find("RANDOMIZER MULTI"), std::string::npos);
}

TEST_F(PresetWindow, TheExchangeRunsOnlyWhenItsIntervalIsOver)
{
    // A refused connection counts as "no server": the exchange saves its stamp and reports.
    const std::string closed = "http://127.0.0.1:1/exchange.php";
    // Writes an empty preset file whose root carries the last exchange time.
    const auto stamped = [&](const MDateTime& t) {
        test::WritePresetFile(named.manager, "", " LastOnlineExchange=\"" + U8(t.ToText()) + "\"");
    };
    // A completed exchange attempt stores a new stamp, so any byte change in the file counts as an
    // exchange.
    const auto exchanged = [&](const std::string& before) {
        return test::FileBytes(test::PresetFileOf(named.manager)) != before;
    };

    // The interval of 7 matches the boundary used below, 604800 = 7 × 86400 seconds. A stamp 100
    // days old still gives no exchange with an empty address.
    named.manager.SetExchange(MString(), 7);
    stamped(SecondsBefore(MDateTime::Now(), 100 * 86400));
    std::string before = test::FileBytes(test::PresetFileOf(named.manager));
    Open(named);
    EXPECT_FALSE(exchanged(before)) << "an empty address never exchanges";

    named.manager.SetExchange(MString::FromUTF8(closed), 7);
    // Exactly 604800 seconds: retried until the window read the clock in the same second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const MDateTime now = MDateTime::Now();
        stamped(SecondsBefore(now, 604800));
        before = test::FileBytes(test::PresetFileOf(named.manager));
        Open(named);
        if (MDateTime::Now().ToSeconds() != now.ToSeconds())
            continue;
        EXPECT_FALSE(exchanged(before));
        // No message box may have been shown.
        EXPECT_TRUE(shown.empty());
        break;
    }

    // The server answers once with 404. One second past the interval gives exactly one request,
    // and the stamp changes even though the reply failed.
    test::LoopbackServer server({test::Reply("HTTP/1.0 404 Not Found\r\n\r\n")});
    named.manager.SetExchange(MString::FromUTF8("http://127.0.0.1:" + std::to_string(server.Port()) + "/x.php"), 7);
    stamped(SecondsBefore(MDateTime::Now(), 604801));
    before = test::FileBytes(test::PresetFileOf(named.manager));
    Open(named);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(exchanged(before));
}

TEST_F(PresetWindow, ListsTheSelectedFolderWithColumnsOfTheWidestEntry)
{
    // An empty name is listed as "Unnamed preset". A preset without "name" (level 9) gets no row,
    // and F's presets are not in the root list.
    test::WritePresetFile(named.manager,
                          "<preset name=\"Short\"/><preset name=\"\"/><preset level=\"9\"/>"
                          "<preset name=\"A much longer name\"/><preset name=\"Z\"/>"
                          "<Directory Name=\"F\"><preset name=\"x\"/><preset name=\"y\"/></Directory>");
    NamedWindow* window = Open(named);
    MListBox* list = window->GetList();
    EXPECT_EQ(Rows(list), (std::vector<std::string> {"Short", "Unnamed preset", "A much longer name", "Z"}));
    int32_t widest = 0;
    {
        MControlDrawerScope scope(window);
        // The column is the widest caption's width in content style 0x18, plus 10.
        widest = MContent(MString("A much longer name"), 0x18).GetSize(scope.GetDrawer()).x;
    }
    EXPECT_EQ(list->GetColumnWidth(), widest + 10);

    // Another folder keeps the row number while it is valid.
    list->SelectItem(1, false);
    window->GetTree()->SetSelected(window->GetRootItem()->GetChild(0), true);
    Deliver();
    EXPECT_EQ(Rows(list), (std::vector<std::string> {"x", "y"}));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(EnabledButtons(window),
              "tree:add tree:rename tree:delete tree:export tree:import listbox:load listbox:loadrandom "
              "listbox:add listbox:rename listbox:replace listbox:delete");

    // A preset without "name" has no row but counts for the row number: the row after it is selected.
    window->SelectPreset(window->GetDocument().GetChild(3));
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem());
    EXPECT_EQ(list->GetSelectedIndex(), 3);
    EXPECT_EQ(U8(list->GetSelectedItem()->GetText()), "Z");
}

TEST_F(PresetWindow, InformationFollowsTheSelectedRow)
{
    test::WritePresetFile(named.manager, "<preset name=\"A\" info=\"first\"/><preset name=\"B\"/>");
    NamedWindow* window = Open(named);
    // Selecting with notification and then delivering updates the field. B has no info, so the
    // field is empty.
    window->GetList()->SelectItem(1, true);
    Deliver();
    EXPECT_EQ(U8(window->GetInformationField()->GetText()), "");
    window->GetList()->SelectItem(0, true);
    Deliver();
    EXPECT_EQ(U8(window->GetInformationField()->GetText()), "first");
}

TEST_F(PresetWindow, PictureEntriesAreDecodedFromCompressedPresets)
{
    // A compressed preset beside a plain one (the load-time compression stops at a preset without name).
    MXMLItem document("presets");
    auto* preset = new MXMLItem(&document, "preset");
    preset->SetAttribute("name", "Red");
    preset->SetAttribute("value", "FF0000");
    ASSERT_EQ(MPresetManagerBase::CompressPresets(document), 1);
    (new MXMLItem(&document, "preset"))->SetAttribute("value", "0000FF");
    // One whose data cannot be decoded is listed by its name; the window still opens.
    auto* damaged = new MXMLItem(&document, "preset");
    damaged->SetAttribute("name", "Damaged");
    damaged->SetAttribute("compressed", "1");
    damaged->SetText("00FF00FF");
    std::filesystem::create_directories(test::PresetFileOf(picture.manager).parent_path());
    document.SaveToFile(picture.manager.GetPresetFilePath(), false, "utf-8");
    auto* window = Open(picture);
    MListBox* list = window->GetList();
    // All three are listed: Red and the nameless blue preset as pictures, and "Damaged" as text
    // only.
    ASSERT_EQ(list->GetItemCount(), 3);
    for (int32_t i = 0; i < 2; ++i) {
        const MContentData& data = list->GetItem(i)->caption.GetData();
        ASSERT_NE(data.ownedBitmap, nullptr);
        EXPECT_EQ(data.ownedBitmap->GetPixel(10, 10), MColor::FromString(i == 0 ? "FF0000" : "0000FF"));
    }
    EXPECT_EQ(list->GetItem(2)->caption.GetData().ownedBitmap, nullptr);
    EXPECT_EQ(U8(list->GetItem(2)->caption.GetText()), "Damaged");
    // The colours must differ, or the pixel check above could not tell rows 0 and 1 apart.
    EXPECT_NE(MColor::FromString("FF0000"), MColor::FromString("0000FF"));
    MControlDrawerScope scope(window);
    // With pictures, the width comes from the first row's caption, plus 10.
    EXPECT_EQ(list->GetColumnWidth(), list->GetItem(0)->caption.GetSize(scope.GetDrawer()).x + 10);
}

TEST_F(PresetWindow, ASavedFolderAndRowComeBackAndTheCurrentPresetWinsOnce)
{
    test::WritePresetFile(named.manager, "<preset name=\"r\"/><Directory Name=\"F\"><preset name=\"a\"/>"
                                         "<preset name=\"b\"/></Directory><Directory Name=\"G\">"
                                         "<preset name=\"c\"/></Directory>");
    NamedWindow* window = Open(named);
    window->GetTree()->SetSelected(window->GetRootItem()->GetChild(0), true);
    Deliver();
    window->GetList()->SelectItem(1, false);
    window->Close();
    Pump();
    ASSERT_FALSE(window->SaveStateToFile());

    // Reopening restores folder F and row 1 ("b") from the saved state.
    window = Open(named);
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem()->GetChild(0));
    EXPECT_EQ(window->GetList()->GetSelectedIndex(), 1);

    // Load "c" in G: the next window starts there although F/b was saved.
    window->GetTree()->SetSelected(window->GetRootItem()->GetChild(1), true);
    Deliver();
    window->GetList()->SelectItem(0, false);
    window->LoadSelectedPreset();
    // The current preset's id joins folder and name with "~".
    EXPECT_EQ(U8(named.manager.GetCurrentPreset().id), "G~c");
    window->GetTree()->SetSelected(window->GetRootItem()->GetChild(0), true);
    Deliver();
    window->GetList()->SelectItem(1, false);
    ASSERT_FALSE(window->SaveStateToFile());

    // The loaded preset G/c overrides the saved F/b. After it is applied, no preset is pending.
    window = Open(named);
    EXPECT_EQ(window->GetPendingPreset(), nullptr);
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem()->GetChild(1));
    EXPECT_EQ(window->GetList()->GetSelectedIndex(), 0);
    // Once: a later state load keeps what it reads.
    MXMLItem state("state");
    window->SaveState(state);
    window->GetTree()->SetSelected(window->GetRootItem(), true);
    window->LoadState(state);
    EXPECT_EQ(window->GetTree()->GetSelectedItem(), window->GetRootItem()->GetChild(1));
}

TEST_F(PresetWindow, TreeStateKeysAndLookups)
{
    // The two top folders differ only in case.
    test::WritePresetFile(named.manager, "<Directory Name=\"Ab\"><Directory Name=\"X\"/></Directory>"
                                         "<Directory Name=\"aB\"><Directory Name=\"Y\"/></Directory>");
    NamedWindow* window = Open(named);
    auto* tree = window->GetTree();
    NamedTree* root = window->GetRootItem();
    // The root is captioned "Default" in italic.
    EXPECT_EQ(U8(root->GetCaption().GetText()), "Default");
    EXPECT_EQ(root->GetCaption().GetFont(), int32_t(MStdFont::Italic));

    // Case-equal siblings: both saved entries go to the first.
    root->GetChild(0)->SetOpen(false);
    root->GetChild(1)->SetOpen(true);
    root->GetChild(1)->GetChild(0)->SetOpen(true);
    MXMLItem state("state");
    // Saved entries match case-insensitively, so both land on "Ab". It ends open and "aB" closed,
    // the reverse of before.
    tree->SaveState(state);
    tree->LoadState(state);
    EXPECT_TRUE(root->GetChild(0)->IsOpen());
    EXPECT_FALSE(root->GetChild(1)->IsOpen());

    // A vanished middle folder: the first folder of the path is selected.
    const auto loadSelected = [&](const char* xml) {
        MXMLItem saved;
        test::ParseXml(saved, xml);
        tree->LoadState(saved);
        return tree->GetSelectedItem();
    };
    EXPECT_EQ(loadSelected("<tree><selected><item id=\"AB\"/><item id=\"Gone\"/><item id=\"X\"/></selected></tree>"),
              root->GetChild(0));
    EXPECT_EQ(loadSelected("<tree/>"), root);

    // The document maps to the root and an unknown element to nullptr. The second folder's child
    // maps to its tree item.
    EXPECT_EQ(root->FindItem(&window->GetDocument()), root);
    MXMLItem stranger("Directory");
    EXPECT_EQ(root->FindItem(&stranger), nullptr);
    EXPECT_EQ(root->FindItem(window->GetDocument().GetChild(1)->GetChild(0)), root->GetChild(1)->GetChild(0));

    // Setting the same root leaves the folders as they were.
    tree->SetRoot(root);
    EXPECT_EQ(tree->GetRoot(), root);
    EXPECT_EQ(Folders(root), "Ab{X} aB{Y}");
}

TEST_F(PresetWindow, AFolderWithoutNameFailsTheWindowAndTheFormerOneStays)
{
    // The first window stays open while the file is replaced by a folder without Name.
    test::WritePresetFile(named.manager, "<preset name=\"a\"/>");
    NamedWindow* first = Open(named);
    test::WritePresetFile(named.manager, "<Directory/>");
    // Showing the window again must fail with the missing attribute message, and the manager keeps
    // the first window.
    EXPECT_EQ(test::MessageOf([&] { named.manager.ShowPresetWindow(editor.get()); }),
              "Could not find required attribute (Name).");
    EXPECT_EQ(named.manager.GetPresetWindow(), first);
}

} // namespace
