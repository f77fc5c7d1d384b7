/*
 * Checks that MControlWithForwardGenerateDocCallback, built on either MControl or MControlContent,
 * fires ResetEvent and DocumentationEvent straight away to their handlers, with itself as the
 * sender. Owner records which event came in, its sender and its context. MakeForwarding picks the
 * constructor for each base, since the MControlContent form also takes an MContent.
 */
#include "ui/control/MControlWithForwardGenerateDocCallback.h"

#include "tests/support/ui/ControlWindowTest.h"
#include "ui/control/MControlContent.h"

#include <gmock/gmock.h>

using namespace test;

namespace {

// Records what the forwarded events bring.
class Owner : public MEventTarget {
public:
    bool OnReset(MOnNotifyParams* params)
    {
        log.push_back("reset");
        sender = params->sender;
        return true;
    }
    bool OnDocumentation(MOnItemParams<MDocumentationContext*>* params)
    {
        log.push_back("doc");
        sender = params->sender;
        context = params->item;
        return true;
    }
    std::vector<std::string> log;
    MObject* sender = nullptr;
    MDocumentationContext* context = nullptr;
};

template <typename Base>
class ForwardingTest : public ControlWindowTest {
};

using Bases = testing::Types<MControl, MControlContent>;
TYPED_TEST_SUITE(ForwardingTest, Bases);

template <typename Base>
MControlWithForwardGenerateDocCallback<Base>* MakeForwarding(MControl* parent)
{
    // The if constexpr means only the constructor that matches Base is compiled for each type in
    // the suite.
    if constexpr (std::is_same_v<Base, MControlContent>)
        return new MControlWithForwardGenerateDocCallback<Base>(parent, MString("c"), MContent());
    else
        return new MControlWithForwardGenerateDocCallback<Base>(parent, MString("c"));
}

TYPED_TEST(ForwardingTest, ResetAndDocumentationReachTheOwnerAtOnce)
{
    auto window = ControlWindowTest::MakeWindow("w", MPoint(100, 60));
    auto* control = MakeForwarding<TypeParam>(window.get());
    Owner owner;
    control->ResetEvent.AddHandler(&owner, &Owner::OnReset);
    control->DocumentationEvent.AddHandler(&owner, &Owner::OnDocumentation);

    // The control is disabled before the reset, so finding it enabled again shows that the base
    // reset ran.
    control->SetEnabled(false);
    control->ResetState();
    EXPECT_THAT(owner.log, testing::ElementsAre("reset")) << "fired, not posted";
    EXPECT_EQ(owner.sender, control);
    EXPECT_TRUE(control->IsEnabled()) << "the base reset ran first";

    // The context is an arbitrary pointer. It is never dereferenced, only passed on and compared.
    auto* context = reinterpret_cast<MDocumentationContext*>(0x1234);
    control->GenerateDocCallback(context);
    EXPECT_THAT(owner.log, testing::ElementsAre("reset", "doc"));
    EXPECT_EQ(owner.context, context);
    EXPECT_EQ(owner.sender, control);
}

} // namespace
