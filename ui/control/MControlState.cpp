// MControl: window state files.
#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MControl.h"
#include "ui/style/MStyle.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <climits>

namespace {

// Name of the root element that SaveStateToFile writes.
const MString RootName("ControlState");

} // namespace

// Builds the name from window_'s id: id Main gives Window_Main.winstate in the user data folder.
// An empty result means no file and is returned when the name holds a separator or
// JoinPathContained refuses it.
MString MControl::GetStateFileName() const
{
    const MString name = MStringFormatter(MString("Window_{0}.winstate")).Arg(window_->id_).ToString();
    // The id comes from a definition: it names one file in the data folder and nothing else.
    if (name.Find(u'/') >= 0 || name.Find(u'\\') >= 0)
        return MString();
    try {
        (void)MFile::JoinPathContained(MString("/"), name);
    } catch (const MException&) {
        return MString();
    }
    return MModule::GetDataPath_File_User(name);
}

// The result is inverted: false once the file is written, true when there is no file name or
// saving throws.
bool MControl::SaveStateToFile()
{
    try {
        const MString path = GetStateFileName();
        if (path.IsEmpty())
            return true;
        MXMLItem root(RootName);
        {
            MSynchronizationLocker locker = ReadLock();
            // Always the window's state, whichever control this is called on.
            window_->SaveState(root);
        }
        root.SaveToFile(path, false, MString("utf-8"));
        return false;
    } catch (const MException&) {
        return true;
    }
}

// Returns true only when there is no file name or no file; a file that loads, or is damaged,
// returns false.
bool MControl::LoadStateFromFile()
{
    try {
        const MString path = GetStateFileName();
        if (path.IsEmpty() || !MFile::IsFile(path))
            return true;
        MXMLItem root;
        root.LoadFromFile(path);
        MSynchronizationLocker locker = WriteLock();
        window_->LoadState(root);
    } catch (const MException&) {
        // A damaged file: the window keeps its defaults.
    }
    return false;
}

// The results are dropped.
void MControl::SaveWindowState() { SaveStateToFile(); }
void MControl::LoadWindowState() { LoadStateFromFile(); }

// Returns whether this control or a descendant wrote anything, which keeps its element alive.
bool MControl::SaveState(MXMLItem& item)
{
    bool written = false;
    if (GetFlag(FlagCollapsable)) {
        item.SetAttribute(MString("collapsed"), IsCollapsed() ? 1 : 0);
        written = true;
    }
    // A button's key alone does not count as written: it keeps no element alive.
    for (const MCaptionButton* button : ownCaptionButtons_)
        button->SaveState(item);
    if (IsWindow()) {
        if (GetFlag(FlagSaveWindowPos)) {
            item.SetAttribute(MString("windowposx"), position_.x);
            item.SetAttribute(MString("windowposy"), position_.y);
            written = true;
        }
        if (GetFlag(FlagSaveWindowSize)) {
            item.SetAttribute(MString("windowsizex"), size_.x);
            item.SetAttribute(MString("windowsizey"), size_.y);
            // Removing the mark when not maximized keeps a mark from an earlier save out of a
            // reused item.
            if (IsMaximized())
                item.SetAttribute(MString("maximized"), 1);
            else
                item.RemoveAttribute(MString("maximized"));
        }
    }
    if (GetFlag(FlagSaveSubControlState))
        for (MControl* child : children_) {
            if (!child->GetFlag(FlagEnableSaveState))
                continue;
            // An existing sub-element is reused, and it is removed again if the child writes
            // nothing.
            MXMLItem* sub = item.FindSubItem(child->id_);
            if (!sub)
                sub = new MXMLItem(&item, child->id_);
            if (child->SaveState(*sub)) {
                written = true;
            } else {
                item.RemoveChild(sub); // deletes it
            }
        }
    return written;
}

void MControl::LoadState(MXMLItem& item)
{
    // A missing attribute reads as 0, which means expanded.
    if (GetFlag(FlagCollapsable))
        SetCollapsed(item.GetAttribute(MString("collapsed"), 0) != 0);
    if (GetFlag(FlagSaveSubControlState))
        for (MCaptionButton* button : ownCaptionButtons_)
            button->LoadState(item);
    if (IsWindow() && (GetFlag(FlagSaveWindowPos) || GetFlag(FlagSaveWindowSize)))
        RestoreWindowRect(item);
    if (GetFlag(FlagSaveSubControlState))
        for (MControl* child : std::vector<MControl*>(children_)) {
            if (!child->GetFlag(FlagEnableSaveState))
                continue;
            if (MXMLItem* sub = item.FindSubItem(child->id_))
                child->LoadState(*sub);
            else
                child->LoadNoState();
        }
}

void MControl::RestoreWindowRect(MXMLItem& item)
{
    // A maximized mark wins over any saved position and size.
    if (item.GetAttribute(MString("maximized"), 0) != 0) {
        MaximizeWindow();
        SetFlag(FlagPositionRestored, true);
        return;
    }
    // INT32_MAX marks a missing x, and then nothing is restored; a missing y keeps the current
    // one.
    const int32_t x = item.GetAttribute(MString("windowposx"), INT32_MAX);
    if (x == INT32_MAX)
        return;
    const int32_t y = item.GetAttribute(MString("windowposy"), position_.y);
    // Sizes are made valid first, because the width and height defaults read the current size.
    if (!GetFlag(FlagSizesValid))
        RecomputeSizes();
    // 64 bits: saved numbers near the limits cannot overflow the edges.
    const int64_t x2 = int64_t(x) + item.GetAttribute(MString("windowsizex"), GetWidth()) - 1;
    const int64_t y2 = int64_t(y) + item.GetAttribute(MString("windowsizey"), GetHeight()) - 1;
    MRect area;
    if (MWindowSystem* windowSystem = GetWindowSystem()) {
        const MPoint corner(x, y);
        area = windowSystem->GetWorkArea(&corner);
    }
    const int64_t w = area.GetWidth(), h = area.GetHeight();
    // The saved rectangle is dropped when x is below minus the area width, y is below minus its
    // height, or the far edge reaches twice the width or height. Example: area 1920 wide drops x
    // -2000; x 100 with width 800 ends at 899 and is kept.
    if (x < -w || y < -h || x2 >= 2 * w || y2 >= 2 * h)
        return;
    MRect r(x, y, int32_t(x2), int32_t(y2));
    // The kept rectangle is shifted into the area, then onto non-negative coordinates, and its
    // size is cut to the area's.
    r.MoveInside(area);
    r.Offset(std::max(0, -r.x1), std::max(0, -r.y1));
    position_ = r.GetTopLeft();
    size_ = MPoint(std::min(r.GetWidth(), int32_t(w)), std::min(r.GetHeight(), int32_t(h)));
    if (IsCollapsed())
        collapsedSize_ = GetStyle()->GetCollapsedSize(this);
    SetWindowRect(
        MRect(position_.x, position_.y, position_.x + GetWidth() - 1, position_.y + GetHeight() - 1));
    SetFlag(FlagPositionRestored, true);
}

// Recurses only into children visible on screen, over a copy of children_.
void MControl::ResetState()
{
    SetCollapsed(false);
    SetEnabled(true);
    SetFlag(FlagChildrenEnabled, true);
    SetFlag(FlagAutoSaveState, false);
    SetFlag(FlagCancelOnFocusLoss, false);
    for (MControl* child : std::vector<MControl*>(children_))
        if (child->IsVisibleOnScreen())
            child->ResetState();
}
