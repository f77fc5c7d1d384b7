#include "controls/basic/MButtonWithInfo.h"

#include "foundation/text/MStringFormatter.h"
#include "graphics/drawer/MStdNames.h"

MButtonWithInfo::MButtonWithInfo(MControl* parent, const MString& name, MStdIcon icon, const MString& title,
                                 const MString& description)
    : MButton(parent, name)
{
    const MString image
        = MStringFormatter(MString("<img icon={0} align=center valign=center>"))
              .Arg(MStdIconTable.GetName(int32_t(icon)))
              .ToString();
    MContent content;
    content.SetSTML(MStringFormatter(MString("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                                     "width=MaxStdIconSizeX padding=3>{0}</td><td valign=center "
                                     "autosize=1><p><b>{1}</b><p>{2}</td></tr>"))
                        .Arg(image)
                        .Arg(title)
                        .Arg(description)
                        .ToString());
    SetContent(content);
    GetContentRef().SetAlignment(AlignLeft);
}
