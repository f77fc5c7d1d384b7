/*
 * Tests the loader that builds controls, layouts and values from XML elements. Parse wraps element
 * text in one root item, Load hands that root to the window's LoadXmlChildren, and Find searches
 * the window's control tree for an id. The tests cover case-insensitive element names, how layout
 * elements collect the controls inside them and how nested layouts take over the controls after
 * them, the skipping of unknown elements, and what stays in place when an exception stops a load.
 * They also check the class each element name creates, the value types with their start positions,
 * and creators registered at run time.
 */
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ui/UiTestSupport.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/basic/MKnob.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MRepeaterButton.h"
#include "controls/basic/MStatic.h"
#include "controls/basic/MSwitcher.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "controls/edit/MComboEdit.h"
#include "controls/edit/MEdit.h"
#include "controls/editors/MVector2DEditor.h"
#include "controls/files/MDirectoryTreeControl.h"
#include "controls/files/MFileListBox.h"
#include "controls/files/MFileSelector.h"
#include "controls/lists/MListBox.h"
#include "controls/lists/MMenuBar.h"
#include "controls/lists/MTreeControl.h"
#include "controls/scrolling/MScrollBar.h"
#include "controls/scrolling/MSplitter.h"
#include "controls/scrolling/MTabSet.h"
#include "controls/scrolling/MZoomer.h"
#include "foundation/containers/MLocale.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MThread.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/font/MFontEngine.h"
#include "ui/control/MControlContainer.h"
#include "ui/layout/MLayoutCorner.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/layout/MLayoutSwitch.h"
#include "ui/layout/MXmlLoader.h"
#include "ui/value/MAudioValues.h"
#include "ui/value/MValueEnum.h"
#include "ui/value/MValueNumber.h"
#include "ui/value/MValueStepDouble.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>

using namespace test;

namespace {

using Loader = MControl::MXmlLoader;

// The elements inside one root element.
std::unique_ptr<MXMLItem> Parse(const std::string& elements)
{
    // The root element lets several sibling elements in one string parse as children of a single
    // item.
    std::string xml = "<doc>" + elements + "</doc>";
    // Tests write attribute values in single quotes so they need no escaping in C++ literals. A
    // literal single quote therefore can never reach the parser.
    std::replace(xml.begin(), xml.end(), '\'', '"');
    auto item = std::make_unique<MXMLItem>(nullptr, MString("doc"));
    // The stream reads straight from xml's buffer, which lives until this function returns and so
    // outlasts the load.
    MMemoryStream stream(xml.data(), int32_t(xml.size()));
    item->LoadFromStream(stream);
    return item;
}

class XmlLoader : public UiTest {
protected:
    // Loads the document's elements as children of the window.
    void Load(const std::string& xml)
    {
        // The parsed tree is kept in a member so it stays alive after Load returns. Each Load
        // replaces the previous document.
        document = Parse(xml);
        window->LoadXmlChildren(*document, false);
    }
    MControl* Find(const char* id) const { return FindIn(window.get(), MString(id)); }
    // Depth-first, pre-order search: a control is checked before its children, and children are
    // checked in order. With duplicate ids the first one met wins, and null is returned when
    // nothing matches.
    static MControl* FindIn(MControl* control, const MString& id)
    {
        if (control->GetId() == id)
            return control;
        for (MControl* child : control->GetChildren())
            if (MControl* found = FindIn(child, id))
                return found;
        return nullptr;
    }
    // Returns the ids in the order the layout holds its controls, so the tests can compare
    // membership and order together.
    static std::vector<std::string> IdsOf(const MLayout* layout)
    {
        std::vector<std::string> ids;
        for (MControl* control : layout->Controls())
            ids.push_back(control->GetId().ToUTF8());
        return ids;
    }

    // Each test gets a fresh 300x200 window, and every Load adds to this same window.
    std::unique_ptr<MControl> window = MakeWindow("w", MPoint(300, 200));
    std::unique_ptr<MXMLItem> document;
};

using Ids = std::vector<std::string>;

TEST_F(XmlLoader, NamesMatchIgnoringCase)
{
    const auto lower = Parse("<grid/>");
    const auto upper = Parse("<GRID/>");
    // Looking up "grid" and "GRID" must give the same creator pointer, not just some creator each.
    ASSERT_NE(Loader::FindCreator(*lower->GetChild(0)), nullptr);
    EXPECT_EQ(Loader::FindCreator(*upper->GetChild(0)), Loader::FindCreator(*lower->GetChild(0)));
}

TEST_F(XmlLoader, PanelWithGridAndClientControl)
{
    // The grid element takes a and b. c is outside the grid, and clientlayout='1' makes it the
    // panel's client control, so the panel has three children but only one layout.
    Load("<panel id='p'><grid><static id='a'/><static id='b'/></grid>"
         "<static id='c' clientlayout='1'/></panel>");
    MControl* panel = Find("p");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(typeid(*panel), typeid(MPanel));
    ASSERT_EQ(panel->GetLayouts().size(), 1u);
    EXPECT_NE(dynamic_cast<MLayoutGrid*>(panel->GetLayouts()[0]), nullptr);
    EXPECT_EQ(IdsOf(panel->GetLayouts()[0]), (Ids {"a", "b"}));
    EXPECT_EQ(panel->GetChildren().size(), 3u);
    EXPECT_EQ(panel->GetClientControl(), Find("c"));
    // A control directly in the window's element is placed by no layout.
    EXPECT_EQ(panel->GetContainingLayout(), nullptr);
}

TEST_F(XmlLoader, TwoLeftLayoutsAndNestedTakeOver)
{
    // Two sibling left elements make two separate layouts, each with its own control. In "nest",
    // the vertical element inside the grid becomes a second layout of the control, not a child of
    // the grid. z comes after the vertical element, so it goes to the vertical layout rather than
    // back to the grid.
    Load("<control id='two'><left><static id='a'/></left><left><static id='b'/></left></control>"
         "<control id='nest'><grid><static id='x'/><vertical><static id='y'/></vertical><static id='z'/></grid>"
         "</control>");
    MControl* two = Find("two");
    ASSERT_EQ(two->GetLayouts().size(), 2u);
    for (MLayout* layout : two->GetLayouts())
        EXPECT_NE(dynamic_cast<MLayoutLeft*>(layout), nullptr);
    EXPECT_EQ(IdsOf(two->GetLayouts()[0]), (Ids {"a"}));
    EXPECT_EQ(IdsOf(two->GetLayouts()[1]), (Ids {"b"}));

    MControl* nest = Find("nest");
    ASSERT_EQ(nest->GetLayouts().size(), 2u);
    EXPECT_EQ(IdsOf(nest->GetLayouts()[0]), (Ids {"x"}));
    EXPECT_NE(dynamic_cast<MLayoutVertical*>(nest->GetLayouts()[1]), nullptr);
    EXPECT_EQ(IdsOf(nest->GetLayouts()[1]), (Ids {"y", "z"}));
}

TEST_F(XmlLoader, ControlInsideControlIsNotLaidOut)
{
    // A control element inside a control becomes a child, but no layout places it, even though a
    // grid comes before it. posx sets its x position directly.
    Load("<control id='outer'><grid><static id='s'/></grid><control id='inner' posx='7'/></control>");
    MControl* inner = Find("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetParent(), Find("outer"));
    EXPECT_EQ(inner->GetContainingLayout(), nullptr);
    // Without clientlayout the inner control is not the client control either.
    EXPECT_EQ(Find("outer")->GetClientControl(), nullptr);
    EXPECT_EQ(inner->GetPosition().x, 7);
}

TEST_F(XmlLoader, UnknownElementSkippedWithItsContent)
{
    // The unknown element is dropped together with everything inside it, and the grid carries on
    // with the next sibling.
    Load("<grid><nosuchcontrol><static id='hidden'/></nosuchcontrol><static id='after'/></grid>");
    EXPECT_EQ(Find("hidden"), nullptr);
    ASSERT_NE(Find("after"), nullptr);
    EXPECT_EQ(IdsOf(window->GetLayouts()[0]), (Ids {"after"}));
}

TEST_F(XmlLoader, ExceptionKeepsWhatWasCreated)
{
    // The lambda runs inside ExceptionMessage, which returns the message it catches. a is made, b
    // is made before its target is rejected, and c is never reached. The corner layout stays on
    // the window.
    EXPECT_EQ(ExceptionMessage([&] {
                  Load("<corner><static id='a' target='left'/><static id='b' target='nowhere'/>"
                       "<static id='c' target='top'/></corner>");
              }),
              "Invalid target for corner layout.");
    EXPECT_NE(Find("a"), nullptr);
    EXPECT_NE(Find("b"), nullptr);
    EXPECT_EQ(Find("c"), nullptr);
    EXPECT_EQ(window->GetLayouts().size(), 1u);
}

TEST_F(XmlLoader, EveryElementCreatesItsClass)
{
    // Each element name is paired with an exact type check. Note that "overlay" creates the switch
    // layout.
    const std::vector<std::pair<const char*, std::function<bool(MLayout*)>>> layouts = {
        {"grid", [](MLayout* l) { return typeid(*l) == typeid(MLayoutGrid); }},
        {"top", [](MLayout* l) { return typeid(*l) == typeid(MLayoutTop); }},
        {"left", [](MLayout* l) { return typeid(*l) == typeid(MLayoutLeft); }},
        {"right", [](MLayout* l) { return typeid(*l) == typeid(MLayoutRight); }},
        {"bottom", [](MLayout* l) { return typeid(*l) == typeid(MLayoutBottom); }},
        {"corner", [](MLayout* l) { return typeid(*l) == typeid(MLayoutCorner); }},
        {"vertical", [](MLayout* l) { return typeid(*l) == typeid(MLayoutVertical); }},
        {"horizontal", [](MLayout* l) { return typeid(*l) == typeid(MLayoutHorizontal); }},
        {"overlay", [](MLayout* l) { return typeid(*l) == typeid(MLayoutSwitch); }},
        {"occupyborder", [](MLayout* l) { return typeid(*l) == typeid(MLayoutOccupyBorder); }},
    };
    for (const auto& [name, check] : layouts) {
        SCOPED_TRACE(name);
        // All the loads go into the same window, so each element must add exactly one layout, and
        // back() is the newest.
        const size_t before = window->GetLayouts().size();
        Load(std::string("<") + name + "/>");
        ASSERT_EQ(window->GetLayouts().size(), before + 1);
        EXPECT_TRUE(check(window->GetLayouts().back()));
    }

    const std::vector<std::pair<const char*, const std::type_info*>> controls = {
        {"control", &typeid(MControlContainer)},   {"panel", &typeid(MPanel)},
        {"container", &typeid(MContainer)},        {"static", &typeid(MStatic)},
        {"label", &typeid(MLabel)},                {"multilinestatic", &typeid(MStaticMultiLine)},
        {"button", &typeid(MButton)},              {"repeaterbutton", &typeid(MRepeaterButton)},
        {"checkbox", &typeid(MCheckBox)},          {"listbox", &typeid(MListBox)},
        {"progressbar", &typeid(MProgressBar)},    {"scrollbar", &typeid(MScrollBar)},
        {"zoomer", &typeid(MZoomer)},              {"vector2deditor", &typeid(MVector2DEditor)},
        {"edit", &typeid(MEdit)},                  {"multilineedit", &typeid(MMultiLineEdit)},
        {"treecontrol", &typeid(MTreeControl)},
        {"directorytree", &typeid(MDirectoryTreeControl)},
        {"menubar", &typeid(MMenuBar)},            {"tabset", &typeid(MTabSet)},
        {"comboedit", &typeid(MComboEdit)},
        {"switcher", &typeid(MSwitcher)},          {"tracker", &typeid(MTracker)},
        {"knob", &typeid(MKnob)},                  {"rotator", &typeid(MRotator)},
        {"valuebutton", &typeid(MValueButton)},
        {"splitter", &typeid(MSplitter)},
        {"filelistbox", &typeid(MFileListBox)},
        {"fileselector", &typeid(MFileSelector)},
    };
    // The tab set measures its scroll buttons as it is made.
    MInitFontEngine();
    for (const auto& [name, type] : controls) {
        SCOPED_TRACE(name);
        // Every control is loaded with the same id. Deleting it at the end of each pass means the
        // next Find cannot return the previous control.
        Load(std::string("<") + name + " id='made'/>");
        MControl* made = Find("made");
        ASSERT_NE(made, nullptr);
        // typeid of the dereferenced pointer gives the dynamic type, so a subclass of the expected
        // class would fail.
        EXPECT_TRUE(typeid(*made) == *type);
        delete made;
    }
}

TEST_F(XmlLoader, ValueTypes)
{
    struct Row {
        const char* type;
        const std::type_info* cls;
        const char* text; // the start value's text
        // The expected normalised position of the start value, compared within 1e-9.
        double position;
    };
    const Row rows[] = {
        {"int", &typeid(MValueNumber<int, int, 1, 0>), "0", 0.0},
        {"INT32", &typeid(MValueNumber<int, int, 1, 0>), "0", 0.0},
        {"int64", &typeid(MValueNumber<int64_t, int64_t, 1, 0>), "0", 0.0},
        {"int16", &typeid(MValueNumber<short, int, 1, 0>), "0", 0.0},
        {"float", &typeid(MValueNumber<float, double, 0, 0>), nullptr, 0.0},
        {"double", &typeid(MValueNumber<double, double, 0, 0>), nullptr, 0.0},
        {"stepdouble", &typeid(MValueStepDouble), nullptr, 0.0},
        {"percents", &typeid(MValuePercents), nullptr, 0.0},
        {"frequency", &typeid(MValueFrequency), nullptr, std::log10(50.0) / 3},
        {"frequencylog", &typeid(MValueFrequencyLog), nullptr, (2.0 - 1.3010299956639813) / 3},
        {"frequencylinear", &typeid(MValueFrequencyLinear), nullptr, 980.0 / 19980},
        {"volume", &typeid(MValueVolume), nullptr, 1.0},
        {"panorama", &typeid(MValuePan), nullptr, 0.5},
        {"pitch", &typeid(MValuePitch), nullptr, 0.75 / 3.75},
        {"timems", &typeid(MValueTimeMS), nullptr, 1.0},
        {"stdicon", &typeid(MValueEnum<MStdIcon>), nullptr, 0.0},
        {"stdbitmap", &typeid(MValueEnum<MStdBitmap>), nullptr, 0.0},
        {"stdcursor", &typeid(MValueEnum<MStdCursor>), nullptr, 0.0},
        {"stdfont", &typeid(MValueEnum<MStdFont>), nullptr, 0.0},
        {"stdcolor", &typeid(MValueEnum<MStdColor>), nullptr, 0.0},
        {"horizontalobjectlayout", &typeid(MValueEnum<MHorizontalObjectLayout>), nullptr, 0.0},
        {"verticalobjectlayout", &typeid(MValueEnum<MVerticalObjectLayout>), nullptr, 0.0},
        {"language", &typeid(MValueEnum<MLocale::Language>), nullptr, 0.0},
        {"country", &typeid(MValueEnum<MLocale::Country>), nullptr, 0.0},
        {"threadpriority", &typeid(MValueEnum<MThread::Priority>), nullptr, 0.0},
        {"controltype", &typeid(MValueEnum<MControlType>), nullptr, 0.0},
        {"captiontype", &typeid(MValueEnum<MCaptionType>), nullptr, 0.0},
        {"modalvalue", &typeid(MValueEnum<MModalValue>), nullptr, 0.0},
        {"checkboxstate", &typeid(MValueEnum<MCheckBoxState>), nullptr, 0.0},
    };
    // Each row is parsed as a lone value element with only its type attribute.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const auto doc = Parse(std::string("<value type='") + row.type + "'/>");
        const std::unique_ptr<MValue> value = Loader::CreateValue(*doc->GetChild(0));
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(typeid(*value) == *row.cls);
        EXPECT_NEAR(value->GetPosition(), row.position, 1e-9);
        // Text is checked only for the integer rows, and a null text skips that check.
        if (row.text) {
            EXPECT_EQ(value->GetText().ToUTF8(), row.text);
        }
    }

    // "int" without "min" or "max" ranges from 0 to 100.
    const auto doc = Parse("<value type='int' value='25'/>");
    const auto value = Loader::CreateValue(*doc->GetChild(0));
    const auto* number = dynamic_cast<MValueNumber<int, int, 1, 0>*>(value.get());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetMin(), 0);
    EXPECT_EQ(number->GetMax(), 100);
    // The value attribute sets the start value, which lies inside the default 0 to 100 range.
    EXPECT_EQ(number->GetValue(), 25);
    const auto unknown = Parse("<value type='nosuchtype'/>");
    // An unknown type gives null rather than an exception. A missing type attribute does throw,
    // with the message checked below.
    EXPECT_EQ(Loader::CreateValue(*unknown->GetChild(0)), nullptr);
    const auto untyped = Parse("<value/>");
    EXPECT_EQ(ExceptionMessage([&] { Loader::CreateValue(*untyped->GetChild(0)); }),
              "Could not find required attribute (type).");
}

class Gadget : public MControl {
public:
    using MControl::MControl;
};

TEST_F(XmlLoader, TableHandedOverByTheRegistrationCall)
{
    // Before registration the element name is unknown, so the element is skipped and no g1 exists.
    Load("<testgadget id='g1'/>");
    EXPECT_EQ(Find("g1"), nullptr);

    std::unique_ptr<Loader::Creator> creators[] = {std::make_unique<Loader::Control<Gadget>>(MString("testgadget"))};
    // The count is read from the loader class itself, so the registration is not tied to this
    // window.
    const int32_t before = Loader::GetCreatorCount();
    MXmlLoaderRegisterTable(creators, {});
    EXPECT_EQ(Loader::GetCreatorCount(), before + 1);
    // The creator was registered as "testgadget" and is found as "TestGadget", so registered names
    // also match regardless of case.
    Load("<TestGadget id='g2'/>");
    ASSERT_NE(Find("g2"), nullptr);
    EXPECT_TRUE(typeid(*Find("g2")) == typeid(Gadget));
}

} // namespace
