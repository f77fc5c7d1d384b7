// The XML control loader: building a demonstration definition of about 2 KB
// (about 40 controls in nested layouts, with values) from its parsed item,
// against parsing the same XML alone.
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/support/ui/UiScene.h"
#include "ui/control/MControlContainer.h"
#include "ui/control/MControlValue.h"
#include "ui/layout/MXmlLoader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Parse reads this literal on every call; its tags have to resolve through the loader's registered
// creators.
const char* const Definition = R"(<definition>
<top><panel id="header"><left><label id="title" text="Style wizard"/><static id="subtitle" text="Colours and shapes"/></left></panel></top>
<occupyborder left="4" top="4" right="4" bottom="4"/>
<grid columns="2">
  <label text="Brightness"/><value id="brightness"><value type="percents" value="0.5"/></value>
  <label text="Contrast"/><value id="contrast"><value type="percents" value="0.25"/></value>
  <label text="Hue"/><value id="hue"><value type="int" min="0" max="360" value="120"/></value>
  <label text="Saturation"/><value id="saturation"><value type="double" min="0" max="2" value="1"/></value>
  <label text="Volume"/><value id="volume"><value type="volume" value="0.5"/></value>
  <label text="Frequency"/><value id="frequency"><value type="frequency" value="440"/></value>
  <label text="Pan"/><value id="pan"><value type="panorama" value="0"/></value>
  <label text="Icon"/><value id="icon"><value type="stdicon" value="information"/></value>
  <label text="Range"/><value id="range"><value type="int" value="20"/><maxvalue type="int" value="80"/></value>
  <label text="Colour"/><value id="colour"><value type="stdcolor"/></value>
</grid>
<vertical>
  <checkbox id="rounded" text="Rounded corners"/>
  <checkbox id="shadow" text="Shadows"/>
  <checkbox id="gradient" text="Gradients"/>
  <progressbar id="progress"/>
  <multilinestatic id="note" text="The changes apply to every window that uses the style."/>
</vertical>
<bottom><container id="buttons"><right>
  <button id="ok" text="OK"/><button id="cancel" text="Cancel"/><repeaterbutton id="more" text="More"/>
</right></container></bottom>
<left><panel id="preview"><grid columns="3">
  <static text="A"/><static text="B"/><static text="C"/><static text="D"/><static text="E"/><static text="F"/>
</grid></panel></left>
</definition>)";

// Value controls are registered by their own folder later; the benchmark hands one over.
void RegisterValueControl()
{
    // Makes the registration happen once per process, however many times BuildFromItem is run.
    static bool done = false;
    if (done)
        return;
    done = true;
    using Loader = MControl::MXmlLoader;
    // A one-entry table that maps the "value" tag to an MControlValue made with the given parent;
    // the second table passed to the register call is empty.
    std::unique_ptr<Loader::Creator> creators[] = {std::make_unique<Loader::Control<MControlValue>>(
        MString("value"), [](MControl* p) { return new MControlValue(p, MString(), nullptr, false); })};
    MXmlLoaderRegisterTable(creators, {});
}

// Loads the literal from memory, with its length taken by char_traits, into an item named
// "definition", and returns that item by value.
MXMLItem Parse()
{
    MXMLItem item(nullptr, MString("definition"));
    MMemoryStream stream(Definition, int32_t(std::char_traits<char>::length(Definition)));
    item.LoadFromStream(stream);
    return item;
}

// Times the parse alone; the child count goes through DoNotOptimize so the load is kept.
void ParseXml(benchmark::State& state)
{
    for (auto _ : state) {
        MXMLItem item = Parse();
        benchmark::DoNotOptimize(item.GetChildCount());
    }
}

void BuildFromItem(benchmark::State& state)
{
    test::UiScene scene;
    scene.style->recordPaints = false;
    // Registering before any load lets the "value" elements of the definition resolve to
    // MControlValue.
    RegisterValueControl();
    const std::unique_ptr<MControl> window = test::UiScene::MakeWindow("w", MPoint(800, 600));
    // The item is parsed once outside the loop, so only the building of controls is timed.
    MXMLItem item = Parse();
    for (auto _ : state) {
        // A new container is made under the window in each iteration and is deleted after loading,
        // so controls do not pile up from one iteration to the next.
        auto* root = new MControlContainer(window.get(), MString("root"));
        root->LoadXmlChildren(item, false);
        benchmark::DoNotOptimize(root->GetChildren().size());
        delete root;
    }
}

} // namespace

BENCHMARK(ParseXml);
BENCHMARK(BuildFromItem);
