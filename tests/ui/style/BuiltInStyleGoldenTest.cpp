// The built-in style's look, exactly: the composite of every control type in
// four draw states rendered headless through the software renderer, at the
// resize factors 1.0 and 1.4, against the committed golden images.
#include "platform/window/WindowSystem.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/StyleComposite.h"

#include <gtest/gtest.h>

namespace pw = platform::window;

TEST(BuiltInStyleGolden, CompositeOfEveryControlTypeAtFactorsOneAndOnePointFour)
{
    const struct {
        double factor;
        const char* file;
        MPoint size;
    } cases[] = {{1.0, "style/composite_1.0.png", MPoint(584, 492)},
                 {1.4, "style/composite_1.4.png", MPoint(808, 679)}};
    for (const auto& c : cases) {
        ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless));
        {
            test::StyleComposite composite(c.factor);
            composite.Show();
            EXPECT_TRUE(composite.Size() == c.size) << c.factor;
            EXPECT_TRUE(test::MatchesGolden(composite.Presented(), c.file)) << c.factor;
        }
        pw::Shutdown();
    }
}
