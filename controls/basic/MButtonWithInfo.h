#pragma once

#include "controls/basic/MButton.h"

// A button showing an icon beside a bold title over a description.
class MButtonWithInfo : public MButton {
public:
    MButtonWithInfo(MControl* parent, const MString& name, MStdIcon icon, const MString& title,
                    const MString& description);

    // The STML document shown: the icon in a cell of the standard icon width, then the texts.
    static MString Markup(MStdIcon icon, const MString& title, const MString& description);
};
