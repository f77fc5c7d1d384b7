/*
 * Edits a direction kept in a value binding, either the control's own point or one the owner
 * points it at. Paint draws a circle of half the smaller client side and a line from the centre to
 * the vector times that radius. A left press, or a drag with the left button held, aims the vector
 * at the mouse through SetFromMouse, which posts a change. XML attributes and loaded state pass
 * through SetValue, which normalises the point. FlagYUpwards flips y in drawing and picking alike,
 * so the line follows the mouse.
 */
#include "controls/editors/MVector2DEditor.h"

#include "controls/ControlDoc.h"
#include "foundation/core/MNumeric.h"
#include "foundation/text/MStringScanner.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"

#include <algorithm>
#include <cmath>

MVector2DEditor::MVector2DEditor(MControl* parent, const MString& name, const MPointDoubleLink& value)
    : MControl(parent, name),
      value_(value)
{
    SetControlType(int32_t(MControlType::Control));
    SetTabStop(true);
    SetLayoutRatio(MPoint(0, 0));
    SetLayoutPlacement(0);
    SetYUpwards(false);
    ApplyStyleDefaultSize();
}

MVector2DEditor::~MVector2DEditor() = default;

MPointDouble MVector2DEditor::Normalised(const MPointDouble& p)
{
    // Only an exactly zero length is returned unchanged; (3, 4) has a squared length of 25 and is
    // scaled by 0.2 to (0.6, 0.8).
    const double length2 = p.x * p.x + p.y * p.y;
    if (length2 == 0)
        return p;
    return p.Scale(1 / std::sqrt(length2));
}

void MVector2DEditor::SetYUpwards(bool on)
{
    // Only a real change repaints.
    if (GetFlag(FlagYUpwards) != on) {
        SetFlag(FlagYUpwards, on);
        Invalidate();
    }
}

void MVector2DEditor::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    if (!item.HasAttribute(MString("value")))
        return;
    const MString text = item.GetAttribute(MString("value"));
    MPointDouble point;
    // "x,y" is tried first, and "x;y" only when that does not yield two fields.
    MStringScanner comma(MString("{0},{1}"), text);
    if (comma.GetFieldCount() == 2) {
        comma.Get(point.x).Get(point.y);
    } else {
        MStringScanner semicolon(MString("{0};{1}"), text);
        semicolon.Get(point.x).Get(point.y);
    }
    // The attribute's point is passed as the control's own value and is normalised by SetValue.
    SetValue(MPointDoubleLink(point));
}

MPoint MVector2DEditor::GetContentSize() { return MPoint(ScaleX(64), ScaleY(64)); }

MPoint MVector2DEditor::GetCentre() const
{
    const MRect client = GetClientRect();
    return MPoint((client.x1 + client.x2) / 2, (client.y1 + client.y2) / 2);
}

void MVector2DEditor::Paint(MDrawer& drawer)
{
    const MColor shape = drawer.GetShapeColor();
    const MColor faint = shape.WithScaledAlpha(120);
    const MPoint centre = GetCentre();
    const MRect client = GetClientRect();
    // A client of 100 by 64 gives a radius of 32.
    const int32_t radius = std::min(client.GetWidth(), client.GetHeight()) / 2;
    drawer.FillCircle(centre, 3, faint, MColorOp::Alphablend);
    drawer.Circle(centre, radius, faint, MColorOp::Alphablend);
    // Example: the vector (0.6, 0.8) at radius 32 becomes (19.2, 25.6); from the centre (50, 32)
    // the line ends at (69, 57), or at (69, 6) with y upwards.
    const MPointDouble v = value_.GetValue().Scale(radius);
    const double dy = GetFlag(FlagYUpwards) ? -v.y : v.y;
    // Truncated toward zero; an owner's point that is not finite cannot overflow the ends.
    drawer.Line(centre.x, centre.y, MTruncateToInt(centre.x + v.x), MTruncateToInt(centre.y + dy),
                MLineStyle(shape));
}

void MVector2DEditor::GenerateDoc(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::GenerateDoc(item);
    AddControlDoc(item, "Vector editor", "Vector editor is a simple control used to specify a 2D vector.",
                  {"<control>Click/drag using left mouse button</control> to set the vector direction."});
}

bool MVector2DEditor::HasUsageHelp() { return true; }

int32_t MVector2DEditor::OnSystemEvent(const MSystemEvent& event)
{
    if (event.kind != MSystemEvent::LeftDown && event.kind != MSystemEvent::MouseMove)
        return MControl::OnSystemEvent(event);
    // Both event kinds are consumed; a move without the left button only repaints.
    MSynchronizationLocker locker = WriteLock();
    Invalidate();
    if (event.kind == MSystemEvent::LeftDown || (event.modifiers.bits & MKeyModifiers::LeftButton))
        SetFromMouse(event.position.x, event.position.y);
    return 1;
}

void MVector2DEditor::SetFromMouse(int32_t x, int32_t y)
{
    MSynchronizationLocker locker = WriteLock();
    const MPoint centre = GetCentre();
    const MPoint at = WindowToControl(MPoint(x, y));
    // With y upwards, a click 10 right of and 10 above the centre gives (10, 10), normalised to
    // about (0.707, 0.707); a click on the centre gives the zero vector, which stays zero.
    const int32_t dy = GetFlag(FlagYUpwards) ? centre.y - at.y : at.y - centre.y;
    value_.Set(Normalised(MPointDouble(at.x - centre.x, dy)));
    Invalidate();
    // A change is posted on every call, even when the direction is the same.
    PostChange();
}

void MVector2DEditor::SetValue(const MPointDoubleLink& value)
{
    MSynchronizationLocker locker = WriteLock();
    if (!value_.Assign(value))
        return;
    // Normalising through the pointer changes a bound owner's point in place.
    MPointDouble* point = value_.GetValuePointer();
    *point = Normalised(*point);
    Invalidate();
}

bool MVector2DEditor::SaveState(MXMLItem& item)
{
    MControl::SaveState(item);
    item.SetAttribute(MString("x"), value_.GetValue().x);
    item.SetAttribute(MString("y"), value_.GetValue().y);
    return true;
}

void MVector2DEditor::LoadState(MXMLItem& item)
{
    MControl::LoadState(item);
    const MPointDouble current = value_.GetValue();
    // A missing coordinate keeps the current one; the result is normalised and posts no change.
    SetValue(MPointDoubleLink(MPointDouble(item.GetAttribute(MString("x"), current.x),
                                           item.GetAttribute(MString("y"), current.y))));
}
