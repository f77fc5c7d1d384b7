/*
 * Builds an info button by formatting an STML row of icon and texts and giving it to MButton as
 * content.
 */
#include "controls/basic/MButtonWithInfo.h"

#include "foundation/text/MStringFormatter.h"
#include "graphics/drawer/MStdNames.h"

// The icon's name comes from MStdIconTable by the icon's integer value. The row has a
// MaxStdIconSizeX-wide cell with the centred icon, then an autosized cell with the bold title
// paragraph over the description.
MString MButtonWithInfo::Markup(MStdIcon icon, const MString& title, const MString& description)
{
    const MString image = MStringFormatter(MString("<img icon={0} align=center valign=center>"))
                              .Arg(MStdIconTable.GetName(int32_t(icon)))
                              .ToString();
    return MStringFormatter(MString("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                                    "width=MaxStdIconSizeX padding=3>{0}</td><td valign=center "
                                    "autosize=1><p><b>{1}</b><p>{2}</td></tr>"))
        .Arg(image)
        .Arg(title)
        .Arg(description)
        .ToString();
}

MButtonWithInfo::MButtonWithInfo(MControl* parent, const MString& name, MStdIcon icon, const MString& title,
                                 const MString& description)
    : MButton(parent, name)
{
    MContent content;
    content.SetSTML(Markup(icon, title, description));
    SetContent(content);
    // SetContent goes through MButton's centring, so left alignment is set afterwards on the
    // stored content to override it.
    GetContentRef().SetAlignment(AlignLeft);
}
