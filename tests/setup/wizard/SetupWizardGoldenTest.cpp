// The sample's wizard page by page as the built-in style paints it, and the
// rewrite question over the processing page, against the committed golden
// images (the X11 run of the program equals the same images).
#include "foundation/resources/MSfx.h"
#include "tests/setup/wizard/WizardRun.h"
#include "controls/basic/MCheckBox.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace test;

const fs::path SampleBuild = fs::path(TARNWICK_SAMPLE_BUILD);

// The sample installer's payload, as the program opens it.
struct SamplePayload {
    SamplePayload() { library.Open(sfx); }
    MSfx sfx {MString::FromUTF8((SampleBuild / "tarnwick-sample-setup").string())};
    MLargeResourceLibrary library;
};

// The sandbox at a fixed place, for images that show its paths: emptied
// first, removed with the test. Runs side by side (two builds' suites on one
// machine) take the place in turn, held by a lock beside it.
class FixedSandbox {
public:
    explicit FixedSandbox(const char* path)
        : lock_(Locked(path)),
          root(Emptied(path)),
          scope_("TARNWICK_SYSTEM_ROOT", root.string())
    {
    }
    ~FixedSandbox()
    {
        fs::remove_all(root);
        close(lock_);
    }

private:
    static int Locked(const char* path)
    {
        const int lock = open((std::string(path) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(lock, 0) << path;
        EXPECT_EQ(flock(lock, LOCK_EX), 0) << path;
        return lock;
    }
    static fs::path Emptied(const char* path)
    {
        fs::remove_all(path);
        return path;
    }
    const int lock_;

public:
    const fs::path root;

private:
    EnvironmentScope scope_;
};

class SetupWizardGolden : public testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(SandboxRoot() / "opt");
        fs::remove_all(SandboxRoot() / "var");
    }

    // Each window that takes an answer is captured under the name given for it, in order.
    void CaptureAs(std::vector<std::string> names)
    {
        run.onAnswer = [this, names](MControl* window) {
            if (next < names.size() && !names[next].empty())
                shots.emplace(names[next], run.Shown(window));
            ++next;
        };
    }
    void ExpectGoldens()
    {
        for (const auto& [name, image] : shots)
            EXPECT_TRUE(MatchesGolden(image, ("setup/golden/" + name + ".png").c_str())) << name;
    }

    WizardRun run;
    size_t next = 0;
    std::map<std::string, MBitmap> shots;
};

TEST_F(SetupWizardGolden, EveryPageOfTheSampleWizard)
{
    SamplePayload payload;
    CaptureAs({"wizard_introduction", "wizard_second_text", "", "wizard_licence_ticked", "", "", "", "",
               "wizard_success"});
    run.onBuilt = [this](MSetupWindow& wizard) {
        for (const char* control : {"Next", "Next", "licenceagree", "Next", "Next", "Next", "Next"})
            run.Click(control);
        // The success page's box unticked, so that leaving runs nothing.
        auto* success = dynamic_cast<MInfoSetupPage*>(wizard.Pages.GetItem(wizard.Pages.GetCount() - 3));
        run.Click(success->GetCheckBoxes().at(0)->GetId().ToUTF8().c_str());
        run.Click("Exit");
    };
    EXPECT_EQ(run.Run(payload.library, SampleBuild / "tarnwick-sample-setup"), 2);
    ExpectGoldens();
}

// The configuration, component and directory pages. The directory page shows
// paths in the sandbox, so the sandbox lies at a fixed place for these images.
TEST_F(SetupWizardGolden, TheChoicePages)
{
    const FixedSandbox sandbox("/tmp/tarnwick-choice-golden");
    SamplePayload payload;
    CaptureAs({"", "", "", "", "wizard_configuration", "wizard_components", "wizard_directories"});
    for (const char* control : {"Next", "Next", "licenceagree", "Next", "Next", "Next", "Exit"})
        run.Click(control);
    run.Click("Yes", "next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, SampleBuild / "tarnwick-sample-setup"), 2);
    EXPECT_EQ(run.trace.at(6), "directories [PNE] -> Exit");
    ExpectGoldens();
}

// The fixture with nine components, its second configuration chosen: the
// configuration page, the component page as a list (every second row ticked)
// and the directory page.
// The X11 walk over the same fixture equals them, but for the folder's path.
TEST_F(SetupWizardGolden, TheComponentListAndTheDirectoryPageOfTheChoiceFixture)
{
    const FixedSandbox sandbox("/tmp/tarnwick-choice-fixture");
    const fs::path& fixed = sandbox.root;
    FixturePayload payload("choices");
    CaptureAs({"", "", "wizard_choice_configuration", "wizard_component_list", "wizard_choice_directories"});
    for (const char* control : {"Next", "some", "Next", "Next", "Exit"})
        run.Click(control);
    run.Click("Yes", "next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, fixed / "setup"), 2);
    EXPECT_EQ(run.trace.at(3), "components [PNE] -> Next");
    ExpectGoldens();
}

TEST_F(SetupWizardGolden, TheAbortAndTheErrorPage)
{
    {
        SamplePayload payload;
        CaptureAs({"", "", "", "", "wizard_abort"});
        for (const char* control : {"Next", "Next", "Exit"})
            run.Click(control);
        run.Click("Yes", "next");
        run.Click("Exit");
        EXPECT_EQ(run.Run(payload.library, SampleBuild / "tarnwick-sample-setup"), 2);
    }
    ExpectGoldens();
}

// The error page names the log, which lies in the sandbox: the sandbox lies
// at a fixed place for this image.
TEST_F(SetupWizardGolden, TheErrorPage)
{
    const FixedSandbox sandbox("/tmp/tarnwick-error-golden");
    const fs::path& fixed = sandbox.root;
    // A folder where the setup program goes: the installation fails after the files.
    fs::create_directories(fixed / "opt" / "Tarnwick Sample" / "setup.exe" / "in the way");
    SamplePayload payload;
    CaptureAs({"", "", "", "", "", "", "", "", "wizard_error"});
    for (const char* control : {"Next", "Next", "licenceagree", "Next", "Next", "Next", "Next"})
        run.Click(control);
    run.Click("Button0", "next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, SampleBuild / "tarnwick-sample-setup"), 2);
    EXPECT_EQ(run.trace.at(7).substr(0, 11), "box \"Error\"");
    EXPECT_EQ(run.trace.at(8), "onerror \"Installation has not been completed.\" [E] -> Exit");
    ExpectGoldens();
}

// The processing page while the rewrite question waits over it (a folder
// stands where the program goes). The page shows the target's path, so the
// sandbox lies at a fixed place for this image.
TEST_F(SetupWizardGolden, TheProcessingPageUnderTheRewriteQuestion)
{
    const FixedSandbox sandbox("/tmp/tarnwick-wizard-golden");
    const fs::path& fixed = sandbox.root;
    fs::create_directories(fixed / "opt" / "Tarnwick Sample" / "bin" / "tarnwick-sample");
    SamplePayload payload;
    // Nothing to run when the success page is left.
    payload.library.FindSubItem(MString("onsuccess"))->RemoveSubItems(MString("execute"));
    MSetupWindow* wizard = nullptr;
    run.onBuilt = [&](MSetupWindow& window) { wizard = &window; };
    run.onAnswer = [&](MControl* window) {
        if (window != wizard && shots.empty()) {
            shots.emplace("wizard_processing_question", run.Shown(wizard));
            shots.emplace("rewrite_question", run.Shown(window));
        }
    };
    for (const char* control : {"Next", "Next", "licenceagree", "Next", "Next", "Next", "Next"})
        run.Click(control);
    run.Click("Ignore", "next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, SampleBuild / "tarnwick-sample-setup"), 2);
    EXPECT_EQ(run.trace.at(7).substr(0, 14), "box \"Question\"");
    EXPECT_EQ(run.trace.at(8).substr(0, 10), "onsuccess ");
    ExpectGoldens();
}

} // namespace
