/*
 * Builds menu rows whose captions are STML documents: a table row with an icon cell and a text
 * cell, filled with a standard icon, a bitmap, or a bold title over a description. An item owns a
 * sub-menu given to it and, when chosen, posts its activation event and returns its id to the
 * caller.
 */
#include "controls/lists/MMenuItem.h"

#include "controls/lists/MMenu.h"
#include "foundation/text/MStringFormatter.h"
#include "graphics/drawer/MStdNames.h"
#include "graphics/stml/MSTML.h"
#include "ui/control/MControlContent.h"

#include <memory>

namespace {

constexpr const char* IconCell = "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                                 "fillalpha=50 padding=3><center>";

// An index outside the icon table, -1 included, yields an empty string and leaves the icon cell
// blank.
MString IconImage(MStdIcon icon)
{
    if (int32_t(icon) < 0 || int32_t(icon) >= MStdIconTable.GetCount())
        return MString();
    return MStringFormatter(MString("<img icon={0} align=center valign=center>"))
        .Arg(MStdIconTable.GetName(int32_t(icon)))
        .ToString();
}

MContent DocumentCaption(std::unique_ptr<MSTML> document)
{
    MContent caption(std::move(document));
    // Every document caption gets zero borders.
    caption.SetBorders(MPoint(0, 0));
    return caption;
}

} // namespace

MString MMenuItemIconMarkup(const MString& text, MStdIcon icon)
{
    return MStringFormatter(MString(IconCell) + MString("{0}</center></td><td valign=center><left>{1}</td></tr>"))
        .Arg(IconImage(icon))
        .Arg(text)
        .ToString();
}

MString MMenuItemDescriptionMarkup(const MString& title, const MString& description, MStdIcon icon)
{
    return MStringFormatter(MString(IconCell)
                            + MString("{0}</center></td><td valign=center autosize=1><left><b>{1}</b><p>{2}</td></tr>"))
        .Arg(IconImage(icon))
        .Arg(title)
        .Arg(description)
        .ToString();
}

MMenuItem::MMenuItem(const MContent& caption, int32_t id) : caption(caption), id_(id) {}

MMenuItem::MMenuItem(const MString& text, MStdIcon icon, int32_t id)
    : caption(DocumentCaption(std::make_unique<MSTML>(MMenuItemIconMarkup(text, icon)))), id_(id)
{
}

MMenuItem::MMenuItem(const MString& text, MBitmap* image, int32_t id) : id_(id)
{
    auto document = std::make_unique<MSTML>();
    // The bitmap becomes the document's image 0, which the mark-up names by number, so it is added
    // before parsing.
    document->AddImage(image);
    document->Parse(MStringFormatter(MString(IconCell)
                                     + MString("<img number=0 align=center valign=center></center></td><td "
                                               "valign=center><left>{0}</td></tr>"))
                        .Arg(text)
                        .ToString());
    caption = DocumentCaption(std::move(document));
}

MMenuItem::MMenuItem(const MString& title, const MString& description, MStdIcon icon, int32_t id)
    : caption(DocumentCaption(std::make_unique<MSTML>(MMenuItemDescriptionMarkup(title, description, icon)))),
      id_(id)
{
}

MMenuItem::~MMenuItem()
{
    // A sub-menu is deleted only if SetSubMenu took ownership of it.
    if (ownsSubMenu_)
        delete subMenu_;
}

void MMenuItem::SetSubMenu(MMenu* menu)
{
    // Passing the current menu again keeps it; any other value deletes an owned old one, and null
    // also drops ownership.
    if (ownsSubMenu_ && menu != subMenu_)
        delete subMenu_;
    subMenu_ = menu;
    ownsSubMenu_ = menu != nullptr;
}

int32_t MMenuItem::NotifyActivated()
{
    // The menu's run stores this return as its chosen id after the event is posted.
    OnActivated.Post(nullptr, MOnNotifyParams(this));
    return id_;
}

int32_t MMenuItem::MeasureHeight(MControl* control, int32_t width, uint8_t) const
{
    return MComputeContentHeight(control, caption, width);
}
