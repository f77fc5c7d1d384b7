// The element and value type names of ui/; the standard controls add theirs
// (controls/MControlsXmlRegistrations.cpp) and presets/ and audio/ hand theirs
// over through MXmlLoaderRegisterTable.
#include "foundation/containers/MLocale.h"
#include "foundation/system/MThread.h"
#include "graphics/drawer/MBitmapLayout.h"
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

namespace {

using Loader = MControl::MXmlLoader;

// Each extra argument is stored in the creator and passed to every new layout after the parent, so
// every element of this name starts from the same values before its attributes are read.
template <typename T, typename... Args>
void AddLayout(const char* name, Args... args)
{
    Loader::RegisterCreator(std::make_unique<Loader::Layout<T, Args...>>(MString(name), args...));
}

template <typename T>
void AddValue(const char* name, typename Loader::Value<T>::Make make)
{
    Loader::RegisterValueCreator(std::make_unique<Loader::Value<T>>(MString(name), make));
}

template <typename E>
void AddEnum(const char* name)
{
    // Every enum value starts bound to 0, and the Value creator loads its definition afterwards.
    AddValue<MValueEnum<E>>(name, [] { return new MValueEnum<E>(MValueBinding<int32_t>(0)); });
}

void RegisterLayouts()
{
    AddLayout<MLayoutGrid>("grid", int32_t(1));
    AddLayout<MLayoutTop>("top");
    AddLayout<MLayoutLeft>("left");
    AddLayout<MLayoutRight>("right");
    AddLayout<MLayoutBottom>("bottom");
    AddLayout<MLayoutCorner>("corner");
    AddLayout<MLayoutVertical>("vertical");
    AddLayout<MLayoutHorizontal>("horizontal");
    // The element named overlay builds the switch layout, which shows one child at a time.
    AddLayout<MLayoutSwitch>("overlay");
    AddLayout<MLayoutOccupyBorder>("occupyborder", int32_t(0), int32_t(0), int32_t(0), int32_t(0));
}

// The plain container control.
void RegisterContainer()
{
    Loader::RegisterCreator(std::make_unique<Loader::Control<MControlContainer>>(MString("control")));
}

template <typename T, typename V>
T* MakeNumber(V start, V min, V max)
{
    // The binding holds the start value, and min and max set the range before the definition is
    // loaded.
    return new T(MValueBinding<V>(start), min, max);
}

void RegisterValues()
{
    using Int = MValueNumber<int, int, 1, 0>;
    // int and int32 are two names for the same value type with the same defaults; every integer
    // kind starts at 0 in the range 0 to 100.
    AddValue<Int>("int", [] { return MakeNumber<Int, int>(0, 0, 100); });
    AddValue<Int>("int32", [] { return MakeNumber<Int, int>(0, 0, 100); });
    using Int64 = MValueNumber<int64_t, int64_t, 1, 0>;
    AddValue<Int64>("int64", [] { return MakeNumber<Int64, int64_t>(0, 0, 100); });
    using Int16 = MValueNumber<short, int, 1, 0>;
    // int16 stores a short while its second type argument stays int.
    AddValue<Int16>("int16", [] { return MakeNumber<Int16, short>(0, 0, 100); });
    using Float = MValueNumber<float, double, 0, 0>;
    AddValue<Float>("float", [] { return MakeNumber<Float, float>(0.0f, 0.0f, 100.0f); });
    using Double = MValueNumber<double, double, 0, 0>;
    AddValue<Double>("double", [] { return MakeNumber<Double, double>(0.0, 0.0, 100.0); });
    AddValue<MValueStepDouble>("stepdouble",
                               [] { return new MValueStepDouble(MValueBinding<double>(0.0), 0.01, 0.0, 100.0); });
    AddValue<MValuePercents>("percents", [] { return MakeNumber<MValuePercents, double>(0.0, 0.0, 1.0); });
    AddValue<MValueFrequency>("frequency", [] { return MakeNumber<MValueFrequency, double>(1000.0, 20.0, 20000.0); });
    AddValue<MValueFrequencyLog>("frequencylog", [] {
        return MakeNumber<MValueFrequencyLog, double>(2.0, 1.3010299956639813, 4.301029995663981);
    });
    AddValue<MValueFrequencyLinear>("frequencylinear",
                                    [] { return MakeNumber<MValueFrequencyLinear, double>(1000.0, 20.0, 20000.0); });
    AddValue<MValueVolume>("volume", [] { return MakeNumber<MValueVolume, double>(1.0, 0.0, 1.0); });
    AddValue<MValuePan>("panorama", [] { return MakeNumber<MValuePan, double>(0.0, -1.0, 1.0); });
    AddValue<MValuePitch>("pitch", [] { return MakeNumber<MValuePitch, double>(1.0, 0.25, 4.0); });
    AddValue<MValueTimeMS>("timems", [] { return MakeNumber<MValueTimeMS, double>(1.0, 0.0, 1.0); });
    AddEnum<MStdIcon>("stdicon");
    AddEnum<MStdBitmap>("stdbitmap");
    AddEnum<MStdCursor>("stdcursor");
    AddEnum<MStdFont>("stdfont");
    AddEnum<MStdColor>("stdcolor");
    AddEnum<MHorizontalObjectLayout>("horizontalobjectlayout");
    AddEnum<MVerticalObjectLayout>("verticalobjectlayout");
    AddEnum<MLocale::Language>("language");
    AddEnum<MLocale::Country>("country");
    AddEnum<MThread::Priority>("threadpriority");
    AddEnum<MControlType>("controltype");
    AddEnum<MCaptionType>("captiontype");
    AddEnum<MModalValue>("modalvalue");
    AddEnum<MCheckBoxState>("checkboxstate");
}

// The flag is set before the registrations run, so a lookup made while registering returns at once
// instead of starting over.
bool registered = false;

} // namespace

// This runs at most once per process, at the first FindCreator or CreateValue. Find returns the
// newest entry of a name, so a name registered here replaces the entry of the same name from a
// table handed over at start-up.
void MXmlLoaderRegisterAll()
{
    if (registered)
        return;
    registered = true;
    RegisterLayouts();
    RegisterContainer();
    // The standard controls register after the container, so an element name they share with it
    // resolves to theirs.
    MXmlLoaderRegisterControls();
    RegisterValues();
}
