#pragma once

#include "foundation/containers/MEnumNameTable.h"
#include "foundation/text/MString.h"

// The static catalogues a signal generator draws its period from: 16 main
// shapes of one period and 37 step shapes, built once on first use and
// never freed.
class MSignalShapes {
public:
    static constexpr int PeriodLength = 8192;
    static constexpr int StepLength = 1024;
    static constexpr int MainCount = 16;
    static constexpr int StepCount = 37;
    static constexpr double SinePosition = 5.0;
    static constexpr double RectanglePosition = 11.0;

    static const MSignalShapes& Get();
    // The 16 main shape names, index = shape.
    static const MEnumNameTable MainNames;

    static const char* GetMainName(int index);
    static const char* GetStepName(int type);

    float Main[MainCount][PeriodLength];
    // 4096 times 1 then 4096 times -1: the rectangle without its ramps.
    float HardSquare[PeriodLength];
    float Step[StepCount][StepLength];

private:
    MSignalShapes();
};

// The text of a shape position: one name, or the blend of two as
// "75% Sine, 25% Harmonics".
MString MGetSignalShapeName(double position);
