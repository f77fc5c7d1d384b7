#pragma once

#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControl.h"

#include <string>
#include <vector>

namespace test {

// The documentation a control writes: its "controlitem" rows in order.
inline std::vector<std::string> ValueControlDocRows(MControl* control, MXMLItem& doc)
{
    control->GenerateDoc(doc);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < doc.GetChildCount(); ++i)
        if (doc.GetChild(i)->GetName() == MString("controlitem"))
            rows.push_back(doc.GetChild(i)->GetText().ToUTF8());
    return rows;
}

} // namespace test
