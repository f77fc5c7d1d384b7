#pragma once

#include "foundation/streams/MStream.h"

// The line rules of every line reader, written once. A source gives
//   bool Next(Unit& unit)  the next byte or text unit; false at the end of the data
//   bool HasRoom()         whether one more unit can be kept
//   void Keep(Unit unit)
// A line feed or a zero ends the line and is not kept; carriage returns are
// dropped. When the data ends after a kept unit the line is complete; after
// nothing but dropped carriage returns it is complete only with
// returnsMakeALine (the memory stream's rule), else the data has ended.
template <typename Unit, typename Source>
MStreamReadLineResult MScanLine(Source& source, bool returnsMakeALine = false)
{
    bool kept = false;
    bool dropped = false;
    Unit unit {};
    while (source.HasRoom()) {
        if (!source.Next(unit))
            return kept || (returnsMakeALine && dropped) ? MStreamLineComplete : MStreamLineEndOfData;
        if (unit == Unit('\n') || unit == Unit(0))
            return MStreamLineComplete;
        if (unit == Unit('\r')) {
            dropped = true;
        } else {
            source.Keep(unit);
            kept = true;
        }
    }
    return MStreamLineContinues;
}
