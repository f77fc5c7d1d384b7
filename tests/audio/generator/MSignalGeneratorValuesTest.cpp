/*
 * Checks the value objects that present generator settings as text. The shape value clamps typed
 * positions to 0..15 and names the blend of the two neighbouring shapes. The audio XML loader
 * builds that value from type "signalgeneratorshape", and an enum value reads and writes the
 * detection mode by name.
 */
#include "audio/generator/MSignalGeneratorValues.h"
#include "audio/MAudioXmlLoader.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/layout/MXmlLoader.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MSignalGeneratorValues, ShapeValueShowsTheShapeBlend)
{
    double position = 5;
    MValueSignalGeneratorShape value((MValueBinding<double>(&position)));
    EXPECT_EQ(value.GetMin(), 0.0);
    EXPECT_EQ(value.GetMax(), 15.0);
    struct Case {
        const char* typed;
        double value;
        const char* shown;
    };
    // "12.25" gives 75% of shape 12 and 25% of shape 13. "40" clamps to 15 and "-3" clamps to 0.
    const Case cases[] = {
        {"12", 12.0, "Saw"},
        {"12.25", 12.25, "75% Saw, 25% Full saw"},
        {"40", 15.0, "Mess"},
        {"-3", 0.0, "Exponential"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        value.SetText(MString(c.typed));
        EXPECT_EQ(position, c.value);
        EXPECT_EQ(value.GetText().ToUTF8(), c.shown);
    }
    // Positions along the range show the shape at 15 times the position.
    EXPECT_EQ(value.GetContentAtPosition(12.0 / 15).GetText().ToUTF8(), "Saw");
    // Range position 0.5 is shape 7.5, half shape 7 and half shape 8.
    EXPECT_EQ(value.GetContentAtPosition(0.5).GetText().ToUTF8(), "50% More harmonics, 50% Disharmonics");
}

TEST(MSignalGeneratorValues, LoaderMakesTheShapeValue)
{
    // Registration has to come first so that CreateValue knows the type name.
    MAudioRegisterXmlLoader();
    MXMLItem definition(MString("value"));
    definition.SetAttribute(MString("type"), MString("signalgeneratorshape"));
    std::unique_ptr<MValue> value = MControl::MXmlLoader::CreateValue(definition);
    auto* shape = dynamic_cast<MValueSignalGeneratorShape*>(value.get());
    ASSERT_NE(shape, nullptr);
    // A loader-made value starts at position 5, shown as "Sine".
    EXPECT_EQ(shape->GetValue(), 5.0);
    EXPECT_EQ(shape->GetText().ToUTF8(), "Sine");
}

TEST(MSignalGeneratorValues, DetectionModeByName)
{
    int32_t mode = 0;
    MValueEnum<MSignalGenerator::MHarmonicDetectionMode> value((MValueBinding<int32_t>(&mode)));
    EXPECT_EQ(value.GetCount(), 3);
    EXPECT_EQ(value.GetText().ToUTF8(), "Quick");
    value.SetText(MString("Accurate by pitch"));
    // "Accurate by pitch" is index 2. After the unknown text the bound mode still reads 2.
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(value.GetContentAtIndex(1).GetText().ToUTF8(), "Accurate by detection");
    value.SetText(MString("unknown"));
    EXPECT_EQ(mode, 2);
}

} // namespace
