#pragma once

#include "foundation/core/MException.h"

#include <exception>

// The drawing primitives that must not stop a paint run their body here: any
// exception ends the primitive, what was drawn stays, nothing is reported.
// Reports "SYSTEM EXCEPTION! {0}" with the primitive's name for anything
// that is no MException, and then drops it too.
void MDrawingBoundaryReport(const char* function);

template <class Body>
void MDrawingBoundary(const char* function, Body body)
{
    try {
        body();
    } catch (const MException&) {
    } catch (...) {
        MDrawingBoundaryReport(function);
    }
}
