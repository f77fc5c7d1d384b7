/*
 * Sets a header's text as its content: an empty title becomes an empty line, and any other is
 * wrapped in STML markup that sets it left-aligned and green, with a paragraph after it.
 */
#include "setup/wizard/MStaticHeader.h"

#include "foundation/text/MStringFormatter.h"
#include "graphics/stml/MSTML.h"
#include "setup/install/MSetupContent.h"
#include "ui/value/MContent.h"

#include <memory>

MStaticHeader::MStaticHeader(MControl* parent, const MString& name, const MString& title)
    : MStaticMultiLine(parent, name, MString(), 8)
{
    SetText(title);
    SetPlastic(true);
}

void MStaticHeader::SetText(const MString& title)
{
    if (title.IsEmpty()) {
        SetContent(MSetupContent::Line(MString()));
        return;
    }
    const MString markup = MStringFormatter(MString("<left><l1><cgreen>{0}</left><p>")).Arg(title).ToString();
    SetContent(MContent(std::make_unique<MSTML>(markup)));
}
