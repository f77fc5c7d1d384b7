// The setup wizard's choice pages over the sample product, headless, in the
// built-in style:
// - the switch onto the directory page (its skip test sets the initial paths:
//   the lookup of a registered installation, "DefaultPaths.xml" with entries
//   of other products, the default candidates) against the switch onto the
//   information page of the start, measured in the same run ("vs_info");
// - the whole wizard from its construction over the opened payload to the
//   directory page's "Next >" (the paths written and remembered), the step
//   before the processing page installs.
#include "bench/PeerTools.h"
#include "controls/basic/MCheckBox.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "setup/wizard/MSetupPage.h"
#include "setup/wizard/MSetupWindow.h"
#include "tests/support/ui/BuiltInStyleScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string SampleInstaller = TARNWICK_SAMPLE_BUILD "/tarnwick-sample-setup";

// The mean time of a switch onto the information page, which the directory page's is set against.
double infoSwitchMean = 0;

// The sandbox, with "DefaultPaths.xml" holding the remembered paths of 50 other products.
void PrepareSandbox()
{
    static const bool once = [] {
        bench::UseSandboxFolders();
        const fs::path userData
            = fs::path(bench::PathOf("system")) / "home" / ".local" / "share" / "Tarnwick";
        fs::create_directories(userData);
        std::string paths = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DefaultPaths>\n";
        for (int i = 0; i < 50; ++i)
            paths += "<Path id=\"other" + std::to_string(i) + "\">/opt/Other " + std::to_string(i)
                + "</Path>\n";
        bench::WriteFile((userData / "DefaultPaths.xml").string(), paths + "</DefaultPaths>\n");
        return true;
    }();
    (void)once;
}

// The sample's payload as the program opens it.
struct SamplePayload {
    SamplePayload() { library.Open(sfx); }
    MSfx sfx {MString::FromUTF8(SampleInstaller)};
    MLargeResourceLibrary library;
};

MSetupPage* PageOf(MSetupWindow& wizard, const char* id)
{
    for (int32_t i = 0; i < wizard.Pages.GetCount(); ++i)
        if (wizard.Pages.GetItem(i)->GetId() == id)
            return wizard.Pages.GetItem(i);
    return nullptr;
}

// Repeated switches onto the page named `target`, each timed alone.
double SwitchOnto(benchmark::State& state, const char* target)
{
    PrepareSandbox();
    double seconds = 0;
    {
        test::BuiltInStyleScene scene;
        SamplePayload payload;
        MSetupWindow wizard(payload.library, MString::FromUTF8(SampleInstaller));
        MSetupPage* page = PageOf(wizard, target);
        if (!page) {
            state.SkipWithError("the sample has no such page");
            return 0;
        }
        for (auto _ : state) {
            // As "Next >" leaves a page.
            wizard.GetCurrentPage()->SetVisible(false);
            const auto start = bench::Clock::now();
            wizard.ShowPage(page, 0);
            const double one = bench::SecondsSince(start);
            state.SetIterationTime(one);
            seconds += one;
        }
        if (wizard.GetCurrentPage() != page)
            state.SkipWithError("the page was not shown");
    }
    return state.iterations() ? seconds / double(state.iterations()) : 0;
}

void SwitchOntoInformationPage(benchmark::State& state) { infoSwitchMean = SwitchOnto(state, "onstart"); }
BENCHMARK(SwitchOntoInformationPage)->UseManualTime()->Unit(benchmark::kMicrosecond);

void SwitchOntoDirectoryPage(benchmark::State& state)
{
    const double mean = SwitchOnto(state, "directories");
    if (infoSwitchMean > 0)
        state.counters["vs_info"] = mean / infoSwitchMean;
}
BENCHMARK(SwitchOntoDirectoryPage)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Start to the processing page: the window and its pages built, "Next >" on
// the two start texts, the licence ticked and accepted, the first
// configuration, every component, then the directory page's "Next >".
void SampleWizardToProcessing(benchmark::State& state)
{
    PrepareSandbox();
    test::BuiltInStyleScene scene;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        {
            SamplePayload payload;
            MSetupWindow wizard(payload.library, MString::FromUTF8(SampleInstaller));
            wizard.OnNext();
            wizard.OnNext();
            MCheckBox* agree = nullptr;
            for (MControl* child : wizard.GetCurrentPage()->GetChildren())
                if (child->GetId() == "licenceagree")
                    agree = dynamic_cast<MCheckBox*>(child);
            if (agree)
                agree->Toggle();
            wizard.OnNext();
            wizard.OnNext();
            wizard.OnNext();
            MSetupPage* page = wizard.GetCurrentPage();
            if (!agree || page->GetId() != "directories") {
                state.SkipWithError("the wizard did not reach the directory page");
                break;
            }
            page->OnNext();
        }
        state.SetIterationTime(bench::SecondsSince(start));
    }
}
BENCHMARK(SampleWizardToProcessing)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
