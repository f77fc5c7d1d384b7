#pragma once

#include "controls/basic/MStatic.h"

// The green title line at the top of every wizard page. Titles are STML;
// an empty title shows nothing.
class MStaticHeader : public MStaticMultiLine {
public:
    MStaticHeader(MControl* parent, const MString& name, const MString& title);

    void SetText(const MString& title);
};
