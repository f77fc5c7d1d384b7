#include "graphics/drawer/MDrawingBoundary.h"

#include "foundation/text/MStringFormatter.h"

void MDrawingBoundaryReport(const char* function)
{
    // The text is formatted as every boundary does and then discarded.
    (void)MStringFormatter(MString("SYSTEM EXCEPTION! {0}")).Arg(MString(function)).ToString();
}
