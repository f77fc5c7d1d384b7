#pragma once

#include "foundation/xml/MXMLItem.h"

#include <initializer_list>

// A self-documenting control's help: its translated name, description and
// one "controlitem" sub-item per usage line.
void AddControlDoc(MXMLItem& item, const char* name, const char* description,
                   std::initializer_list<const char*> usage);
