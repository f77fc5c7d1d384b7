#pragma once

#include "foundation/containers/MEnumNameTable.h"
#include "foundation/containers/MList.h"
#include "foundation/core/MFlags.h"
#include "foundation/text/MString.h"

class MXMLSerializer;

// An editable curve: control points inside a rectangle of values, each point
// carrying the type and curvature of the segment that starts at it, its
// smoothing settings and its flags. Copies share nothing.
class MEnvelope {
public:
    class Point;
    using PointList = MList<Point, MListOwnsItems>;

    // Point types, the kinds of the segment from a point to the next.
    enum PointType {
        Mode1,
        Mode2,
        Mode3,
        Free1,
        Double1,
        Smooth1,
        Smooth2,
        Stairs,
        Pulses,
        Saw,
        Triangles,
        Sines,
        PointTypeCount
    };
    // How a smoothing area is bridged: a quadratic Bezier through the
    // tangents' intersection, or a cubic Hermite curve.
    enum SmoothingType { SmoothingMode1, SmoothingMode2, SmoothingTypeCount };

    static const MEnumNameTable PointTypeNames;
    static const MEnumNameTable SmoothingTypeNames;
    // The value must lie in the table.
    static MString GetPointTypeName(int type);
    static MString GetSmoothingTypeName(int type);
    // 0 for the empty text and for a name the table does not hold.
    static int ParsePointType(const MString& name);
    static int ParseSmoothingType(const MString& name);
    // The one-line description of a point type; empty outside the table.
    static MString GetPointTypeDescription(int type);

    MEnvelope() = default;

    PointList& GetPoints() { return points_; }
    const PointList& GetPoints() const { return points_; }
    int GetCount() const { return points_.GetCount(); }
    Point& GetPoint(int i) { return *points_.GetItem(i); }
    const Point& GetPoint(int i) const { return *points_.GetItem(i); }

    const double& GetMinX() const { return minX_; }
    const double& GetMaxX() const { return maxX_; }
    const double& GetMinY() const { return minY_; }
    const double& GetMaxY() const { return maxY_; }
    void SetMinX(double v) { minX_ = v; }
    void SetMaxX(double v) { maxX_ = v; }
    void SetMinY(double v) { minY_ = v; }
    void SetMaxY(double v) { maxY_ = v; }
    const bool& GetDrawingMode() const { return drawingMode_; }
    const bool& GetSnapToGridX() const { return snapToGridX_; }
    const bool& GetSnapToGridY() const { return snapToGridY_; }
    const int& GetOverrideUnitsX() const { return overrideUnitsX_; }
    const int& GetOverrideUnitsY() const { return overrideUnitsY_; }
    void SetDrawingMode(bool v) { drawingMode_ = v; }
    void SetSnapToGridX(bool v) { snapToGridX_ = v; }
    void SetSnapToGridY(bool v) { snapToGridY_ = v; }
    void SetOverrideUnitsX(int v) { overrideUnitsX_ = v; }
    void SetOverrideUnitsY(int v) { overrideUnitsY_ = v; }

    // Appends (MinX, y0) and (MaxX, y1), both FixedX; the list is not cleared.
    void InitEnds(const double& y0, const double& y1);
    // Clamps every point into the ranges, separates free points by 1e-10
    // (removing those pushed out of the range) and sorts the list.
    void Normalize();
    // Stable sort by Point::Compare.
    void Sort();
    // Removes each point whose x and y equal its predecessor's within 1e-20.
    void RemoveDuplicates();

    int GetSelectedCount() const;
    void SelectAll();
    void DeselectAll();
    // Removes the selected points that are neither FixedX nor FixedY.
    void DeleteSelected();

    // The index of the last point whose x is <= x; -1 before the first point,
    // the point count at or after the last one (and for no points).
    int FindSegment(double x) const;
    // The area around point i that its smoothing shares scale; with fewer
    // than two points both ends are the point's x.
    void GetSmoothingArea(int i, double& left, double& right) const;
    // The smoothed span around point i: the area scaled by its shares.
    void GetSmoothingBounds(int i, double& left, double& right) const;

    // A full evaluation per call, through a temporary computer.
    double GetValue(double x) const;

    // The point list and the graph settings; the ranges are the owner's and
    // never exchanged. Loading normalises the points.
    void Exchange(MXMLSerializer& serializer);
    // One sub-element of the name per point, in list order.
    void ExchangePoints(MXMLSerializer& serializer, const MString& name);

private:
    void RemovePoint(int i) { points_.DeleteAt(i); }

    PointList points_;
    double minX_ = 0;
    double maxX_ = 1;
    double minY_ = 0;
    double maxY_ = 1;
    bool drawingMode_ = false;
    bool snapToGridX_ = false;
    bool snapToGridY_ = false;
    int overrideUnitsX_ = 0;
    int overrideUnitsY_ = 0;
};

class MEnvelope::Point {
public:
    enum Flag { FixedX = 0, FixedY = 1, LockSides = 2, Proportional = 3, Selected = 4, Locked = 6 };

    // x and y at 0 for the caller to set.
    Point();
    Point(double x, double y, double c);

    // Curvatures and shares 0, type "Mode 2", smoothing "Mode 1", LockSides
    // and Proportional set, Locked cleared.
    void SetDefaults();
    // Type, smoothing type, LockSides and Proportional of the other point.
    void CopyOptions(const Point& other);

    const double& GetX() const { return x_; }
    const double& GetY() const { return y_; }
    const double& GetCX() const { return cx_; }
    const double& GetC() const { return c_; }
    const double& GetSmoothX1() const { return smoothX1_; }
    const double& GetSmoothX2() const { return smoothX2_; }
    const int& GetType() const { return type_; }
    const int& GetSmoothingType() const { return smoothingType_; }
    const MFlagManager<32>& GetFlags() const { return flags_; }
    MFlagManager<32>& GetFlags() { return flags_; }
    void SetX(double v) { x_ = v; }
    void SetY(double v) { y_ = v; }
    void SetCX(double v) { cx_ = v; }
    void SetC(double v) { c_ = v; }
    void SetSmoothX1(double v) { smoothX1_ = v; }
    void SetSmoothX2(double v) { smoothX2_ = v; }
    void SetType(int v) { type_ = v; }
    void SetSmoothingType(int v) { smoothingType_ = v; }

    bool IsFixedX() const { return flags_.GetFlag(FixedX); }
    bool IsFixedY() const { return flags_.GetFlag(FixedY); }
    bool IsLockSides() const { return flags_.GetFlag(LockSides); }
    bool IsProportional() const { return flags_.GetFlag(Proportional); }
    bool IsSelected() const { return flags_.GetFlag(Selected); }
    bool IsLocked() const { return flags_.GetFlag(Locked); }
    // The fixed flags are only ever set.
    void SetFixedX() { flags_.SetFlag(FixedX, true); }
    void SetFixedY() { flags_.SetFlag(FixedY, true); }
    void SetLockSides(bool on) { flags_.SetFlag(LockSides, on); }
    void SetProportional(bool on) { flags_.SetFlag(Proportional, on); }
    void SetSelected(bool on) { flags_.SetFlag(Selected, on); }
    void SetLocked(bool on) { flags_.SetFlag(Locked, on); }
    bool IsFullyFixed() const { return IsFixedX() && IsFixedY(); }
    bool IsRemovable() const { return !IsFixedX() && !IsFixedY(); }

    // What the type uses; a type outside the table uses nothing.
    bool HasCurvature() const { return UsesCurvatureX() || UsesCurvature(); }
    bool UsesCurvatureX() const;
    bool UsesCurvature() const;
    bool HasHandleOnCurve() const;
    // Every curvature the type uses is within 1e-20 of 0.
    bool IsCurvatureNeutral() const;
    bool IsSmoothedLeft() const;
    bool IsSmoothedRight() const;

    // By x (within 1e-20); at equal x a fully fixed point comes first.
    static int Compare(const Point& a, const Point& b);

    // The label of the segment's curvature handle ("40%", "16 teeth", ...).
    MString GetCurvatureText() const;

    void Exchange(MXMLSerializer& serializer);

private:
    double x_ = 0;
    double y_ = 0;
    MFlagManager<32> flags_;
    double cx_ = 0;
    double c_ = 0;
    double smoothX1_ = 0;
    double smoothX2_ = 0;
    int type_ = Mode2;
    int smoothingType_ = SmoothingMode1;
};
