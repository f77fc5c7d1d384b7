#include "setup/wizard/MSetupWindow.h"

#include "tests/setup/wizard/WizardRun.h"

#include <gtest/gtest.h>

namespace {

using namespace test;

class SetupWizard : public testing::Test {
protected:
    void SetUp() override
    {
        work = SandboxRoot() / "wizard" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        fs::remove_all(SandboxRoot() / "opt");
        fs::remove(fs::path(MFile::GetSystemPath(0).ToUTF8()) / "Registry.xml");
        WriteBytes(program, "#!/bin/sh\n");
    }

    fs::path work;
    fs::path program = SandboxRoot() / "wizard-program";
    WizardRun run;
};

TEST_F(SetupWizard, Walkthrough)
{
    FixturePayload payload("wizard");
    run.Click("Next");
    run.Click("Next");
    run.Click("licenceagree");
    run.Click("Next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, program), 2);
    for (auto& l : run.trace)
        std::printf("%s\n", l.c_str());
}

} // namespace
