#pragma once

#include "ui/value/MGuiNames.h"

class MCursor;

// The cursor of the controls that act on a click (buttons, check boxes): the
// style's "link" cursor wherever the pointer is on them.
inline MStdCursor MLinkCursor(MCursor*& cursor)
{
    cursor = nullptr;
    return MStdCursor::Link;
}
