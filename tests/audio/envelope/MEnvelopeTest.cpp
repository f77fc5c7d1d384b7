/*
 * Tests MEnvelope and its Point: the point-type and smoothing-type name tables, which curvatures
 * each type uses, point defaults and copies, ordering, XML storage and loading, normalisation,
 * sorting, duplicate removal, selection, segment lookup, smoothing areas and curvature texts. The
 * helpers build points with chosen flag bits, list x positions, and run the same Exchange call
 * through an MXMLSerializer over an in-memory stream. Store passes true to the serializer and Load
 * passes false. Stored text is also read back by a Python xml.etree script, so the XML is checked
 * by a parser other than MXMLItem.
 */
#include "audio/envelope/MEnvelope.h"

#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLSerializer.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Point = MEnvelope::Point;

// A point built from its position and flag bits.
Point& AddPoint(MEnvelope& envelope, double x, double y, int flags = 0)
{
    // The point starts with curvature 0. Only flag bits 0 to 7 are taken from flags, the same bits
    // the stored Flags attribute keeps.
    auto* point = new Point(x, y, 0.0);
    for (int bit = 0; bit < 8; ++bit)
        if ((flags >> bit) & 1)
            point->GetFlags().SetFlag(bit, true);
    // The returned reference lets a test keep configuring the point after it is in the envelope's
    // list.
    envelope.GetPoints().Add(point);
    return *point;
}

// Masks in the same bit layout as AddPoint's flags and the stored Flags value. The load tests show
// bit 0 is FixedX, since Flags="1" yields IsFixedX.
constexpr int FixedX = 1 << Point::FixedX, FixedY = 1 << Point::FixedY, Locked = 1 << Point::Locked;

// Collects the x positions in list order, so tests can compare both the order and any nudged
// positions.
std::vector<double> Xs(const MEnvelope& envelope)
{
    std::vector<double> xs;
    for (int i = 0; i < envelope.GetCount(); ++i)
        xs.push_back(envelope.GetPoint(i).GetX());
    return xs;
}

// Writes the envelope into a root element named "Envelope" and saves it as UTF-8 text.
std::string Store(MEnvelope& envelope)
{
    MXMLItem root("Envelope");
    MXMLSerializer serializer(&root, true);
    envelope.Exchange(serializer);
    MMemoryStream stream;
    root.SaveToStream(stream, true, "utf-8");
    // The stream's bytes become the returned string; its size is converted to size_t.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// The document's root and "Point" attributes as xml.etree reads them.
std::vector<std::string> ReadBack(const std::string& document)
{
    // The script prints one line per element: first the root, then each Point. Each line holds
    // name=value pairs joined by ';'. The expected lines show the names sorted in byte order, so
    // uppercase names come first.
    std::istringstream text(test::RunPythonScript("audio/envelope/envelope_xml_oracle.py", {document}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

void Load(MEnvelope& envelope, const std::string& document)
{
    // The stream reads the string's bytes directly; the length is narrowed to int32_t.
    MMemoryStream stream(document.data(), int32_t(document.size()));
    MXMLItem root;
    // ASSERT_TRUE here returns only from Load, so a parse failure is reported but the calling test
    // keeps going.
    ASSERT_TRUE(root.LoadFromStream(stream));
    MXMLSerializer serializer(&root, false);
    envelope.Exchange(serializer);
}

} // namespace

TEST(MEnvelope, NameTablesAndTypeRecords)
{
    const char* const names[] = {"Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Smooth 1",
                                 "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};
    // Index order in names must match the type constants, since the same index is both the type
    // and the expected name.
    for (int type = 0; type < MEnvelope::PointTypeCount; ++type) {
        EXPECT_EQ(MEnvelope::GetPointTypeName(type).ToUTF8(), names[type]);
        EXPECT_EQ(MEnvelope::ParsePointType(names[type]), type);
        EXPECT_FALSE(MEnvelope::GetPointTypeDescription(type).IsEmpty());
    }
    // An empty or unknown name parses to 0, the first type, rather than failing.
    EXPECT_EQ(MEnvelope::ParsePointType(""), 0);
    EXPECT_EQ(MEnvelope::ParsePointType("Mode 4"), 0);
    // The smoothing table shares the first names but is shorter: "Mode 3" is unknown to it and
    // parses to 0.
    EXPECT_EQ(MEnvelope::GetSmoothingTypeName(1).ToUTF8(), "Mode 2");
    EXPECT_EQ(MEnvelope::ParseSmoothingType("Mode 2"), 1);
    EXPECT_EQ(MEnvelope::ParseSmoothingType("Mode 3"), 0);
    EXPECT_TRUE(MEnvelope::GetPointTypeDescription(12).IsEmpty());

    // type, uses cx, uses c, handle on curve
    const int records[][4] = {{0, 0, 1, 1},  {1, 0, 1, 1},  {2, 0, 1, 1},  {3, 1, 1, 0}, {4, 0, 1, 1},
                              {5, 0, 0, 1},  {6, 0, 0, 1},  {7, 0, 1, 0},  {8, 0, 1, 0}, {9, 0, 1, 0},
                              {10, 0, 1, 0}, {11, 0, 1, 0}, {12, 0, 0, 0}, {-1, 0, 0, 0}};
    // Types 12 and -1 lie outside the table, so they use no curvature and have no handle on the
    // curve. HasCurvature is true when either cx or c is used.
    for (const auto& r : records) {
        Point p;
        p.SetType(r[0]);
        EXPECT_EQ(p.UsesCurvatureX(), bool(r[1])) << r[0];
        EXPECT_EQ(p.UsesCurvature(), bool(r[2])) << r[0];
        EXPECT_EQ(p.HasCurvature(), r[1] || r[2]) << r[0];
        EXPECT_EQ(p.HasHandleOnCurve(), bool(r[3])) << r[0];
    }
}

TEST(MEnvelope, PointDefaultsQueriesAndCopies)
{
    // The constructor takes x, y and c. A new point is of type Mode2 and has LockSides and
    // Proportional set; with c 0.5 it is not curvature-neutral.
    Point p(0.25, 0.75, 0.5);
    EXPECT_EQ(p.GetType(), MEnvelope::Mode2);
    EXPECT_EQ(p.GetC(), 0.5);
    EXPECT_TRUE(p.IsLockSides() && p.IsProportional());
    EXPECT_FALSE(p.IsFixedX() || p.IsFixedY() || p.IsSelected() || p.IsLocked());
    EXPECT_TRUE(p.IsRemovable());
    EXPECT_FALSE(p.IsCurvatureNeutral());

    // Only the curvatures a type uses count.
    p.SetC(0);
    // Mode2 ignores cx, so cx 0.3 with c 0 is still neutral. Free1 uses cx, so the same values are
    // not neutral. Smooth1 uses neither, so c 0.9 leaves it neutral.
    p.SetCX(0.3);
    EXPECT_TRUE(p.IsCurvatureNeutral());
    p.SetType(MEnvelope::Free1);
    EXPECT_FALSE(p.IsCurvatureNeutral());
    p.SetType(MEnvelope::Smooth1);
    p.SetC(0.9);
    EXPECT_TRUE(p.IsCurvatureNeutral());

    // A share of 0.99e-5 is not smoothed, but -1e-5 is. The test shows a threshold near 1e-5 on
    // the share's size, not its sign.
    p.SetSmoothX1(0.99e-5);
    p.SetSmoothX2(-1e-5);
    EXPECT_FALSE(p.IsSmoothedLeft());
    EXPECT_TRUE(p.IsSmoothedRight());

    // FixedX alone is enough to make a point unremovable. Fully fixed needs both FixedX and
    // FixedY.
    p.SetFixedX();
    EXPECT_FALSE(p.IsRemovable());
    EXPECT_FALSE(p.IsFullyFixed());
    p.SetFixedY();
    EXPECT_TRUE(p.IsFullyFixed());

    Point options;
    options.SetType(MEnvelope::Sines);
    options.SetSmoothingType(1);
    options.SetLockSides(false);
    options.SetSelected(true);
    // CopyOptions takes over the type, smoothing type and LockSides, but not the selection.
    p.CopyOptions(options);
    EXPECT_EQ(p.GetType(), MEnvelope::Sines);
    EXPECT_EQ(p.GetSmoothingType(), 1);
    EXPECT_FALSE(p.IsLockSides());
    EXPECT_TRUE(p.IsProportional());
    EXPECT_FALSE(p.IsSelected());

    // Copies share no point.
    MEnvelope a;
    // InitEnds takes the two end y values. The copy constructor gives b its own points, so
    // changing b's first point leaves a's at 0.25.
    a.InitEnds(0.25, 0.5);
    MEnvelope b(a);
    b.GetPoint(0).SetY(0.9);
    EXPECT_EQ(a.GetPoint(0).GetY(), 0.25);
}

TEST(MEnvelope, CompareOrdersByXThenFullyFixedFirst)
{
    // 1e-21 is far below double resolution at 0.5, so b's x equals a's exactly and Compare returns
    // 0.
    Point a(0.5, 0, 0), b(0.5 + 1e-21, 1, 0), c(0.6, 0, 0);
    EXPECT_EQ(Point::Compare(a, c), -1);
    EXPECT_EQ(Point::Compare(c, a), 1);
    EXPECT_EQ(Point::Compare(a, b), 0);
    b.SetFixedX();
    b.SetFixedY();
    // At equal x a fully fixed point orders before the other point.
    EXPECT_EQ(Point::Compare(a, b), 1);
    EXPECT_EQ(Point::Compare(b, a), -1);
}

// Each stored point as xml.etree reads it back.
TEST(MEnvelopeXml, StoredPointsAsAnXmlParserReadsThem)
{
    struct Case {
        const char* name;
        std::function<void(Point&)> setUp;
        const char* attributes;
    };
    // Type is written only when it differs from what loading infers: Mode2 without c, or Mode 3
    // with a c. Type 12 writes an empty name. SmoothX2 is written only without LockSides. Flags
    // keeps bits 0 to 7: 93 is 12 plus 81 from the three flags.
    const Case cases[] = {
        {"defaults", [](Point&) {}, "Flags=12;x=0.25;y=0.5"},
        {"type 2 with a curvature is the default", [](Point& p) { p.SetType(2), p.SetC(0.3); },
         "Flags=12;c=0.3;x=0.25;y=0.5"},
        {"type 1 with a curvature", [](Point& p) { p.SetC(0.3); }, "Flags=12;Type=Mode 2;c=0.3;x=0.25;y=0.5"},
        {"type 0", [](Point& p) { p.SetType(0); }, "Flags=12;Type=Mode 1;x=0.25;y=0.5"},
        {"type 3 with both curvatures", [](Point& p) { p.SetType(3), p.SetC(-0.75), p.SetCX(0.125); },
         "Flags=12;Type=Free 1;c=-0.75;cx=0.125;x=0.25;y=0.5"},
        {"flag bits 0 to 7 only",
         [](Point& p) {
             p.SetSelected(true), p.SetLocked(true), p.SetFixedX();
             // Bits 9 and 31 are set here but are absent from the stored Flags value.
             p.GetFlags().SetFlag(9, true), p.GetFlags().SetFlag(31, true);
         },
         "Flags=93;x=0.25;y=0.5"},
        {"both shares without LockSides",
         [](Point& p) {
             p.SetLockSides(false), p.SetSmoothX1(0.25), p.SetSmoothX2(0.5), p.SetSmoothingType(1);
         },
         "Flags=8;SmoothX1=0.25;SmoothX2=0.5;SmoothingType=Mode 2;x=0.25;y=0.5"},
        {"LockSides stores one share", [](Point& p) { p.SetSmoothX1(0.25), p.SetSmoothX2(0.5); },
         "Flags=12;SmoothX1=0.25;x=0.25;y=0.5"},
        {"a type outside the table", [](Point& p) { p.SetType(12), p.SetC(0.5); },
         "Flags=12;Type=;c=0.5;x=0.25;y=0.5"},
    };
    // All nine points share one x. Store writes them as they stand, without normalising.
    MEnvelope envelope;
    for (const Case& c : cases)
        c.setUp(AddPoint(envelope, 0.25, 0.5));
    // Only these root settings appear in the output. MinX, set below, is not written.
    envelope.SetDrawingMode(true);
    envelope.SetSnapToGridY(true);
    envelope.SetOverrideUnitsX(4);
    envelope.SetMinX(-3);

    // One line is expected for the root plus one per point.
    const std::vector<std::string> lines = ReadBack(Store(envelope));
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    // The ranges are the owner's: never stored.
    EXPECT_EQ(lines[0], "DrawingMode=1;OverrideUnitsX=4;SnapToGridY=1");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i + 1], cases[i].attributes) << cases[i].name;
}

TEST(MEnvelopeXml, RoundTripKeepsEveryStoredField)
{
    MEnvelope envelope;
    // Bit 20 is set on this point below; it is outside the stored bits, so the load test expects
    // it to be gone.
    Point& a = AddPoint(envelope, 0.125, 0.75, FixedX | Locked);
    a.SetType(MEnvelope::Free1);
    a.SetC(-0.5);
    a.SetCX(0.25);
    a.SetLockSides(false);
    a.SetSmoothX1(0.25);
    a.SetSmoothX2(0.75);
    a.SetSmoothingType(1);
    a.GetFlags().SetFlag(20, true);
    Point& b = AddPoint(envelope, 0.5, 0.25);
    b.SetSmoothX1(0.5);
    b.SetSmoothX2(0.125); // lost: LockSides is set
    b.SetType(MEnvelope::Stairs);
    b.SetC(0.4);
    envelope.SetOverrideUnitsY(16);
    envelope.SetSnapToGridX(true);

    MEnvelope loaded;
    // MaxY is set before loading. Since ranges are never stored, loading must leave it at 2.
    loaded.SetMaxY(2);
    Load(loaded, Store(envelope));
    ASSERT_EQ(loaded.GetCount(), 2);
    const Point &la = loaded.GetPoint(0), &lb = loaded.GetPoint(1);
    EXPECT_EQ(la.GetX(), 0.125);
    EXPECT_EQ(la.GetY(), 0.75);
    EXPECT_EQ(la.GetType(), MEnvelope::Free1);
    EXPECT_EQ(la.GetC(), -0.5);
    EXPECT_EQ(la.GetCX(), 0.25);
    EXPECT_EQ(la.GetSmoothX1(), 0.25);
    EXPECT_EQ(la.GetSmoothX2(), 0.75);
    EXPECT_EQ(la.GetSmoothingType(), 1);
    EXPECT_TRUE(la.IsFixedX() && la.IsLocked());
    EXPECT_FALSE(la.GetFlags().GetFlag(20));
    EXPECT_EQ(lb.GetType(), MEnvelope::Stairs);
    // b stored only SmoothX1 because LockSides was set, so loading copies 0.5 into SmoothX2 and
    // 0.125 is gone.
    EXPECT_EQ(lb.GetSmoothX2(), 0.5);
    EXPECT_TRUE(loaded.GetSnapToGridX());
    EXPECT_EQ(loaded.GetOverrideUnitsY(), 16);
    EXPECT_EQ(loaded.GetMaxY(), 2);
}

// One "Point" element loaded into an envelope with the default ranges.
TEST(MEnvelopeXml, LoadedPoints)
{
    struct Case {
        const char* attributes;
        double x, c, cx, smoothX1, smoothX2;
        int type, smoothingType, flags;
    };
    // Type names load regardless of case ("sines" gives 11). Unknown or empty names give 0. The
    // old fixed="1" adds bit 0 (12 becomes 13), but an explicit Flags wins over it. Flags 337
    // keeps only its low byte, 81. A clamped c of 1.5 still counts as present, so the type is 2.
    const Case cases[] = {
        // Type by its default, from the loaded c.
        {R"(x="0.5")", 0.5, 0, 0, 0, 0, 1, 0, 12},
        {R"(x="0.5" c="0.3")", 0.5, 0.3, 0, 0, 0, 2, 0, 12},
        {R"(x="0.5" c="0.3" Type="Mode 2")", 0.5, 0.3, 0, 0, 0, 1, 0, 12},
        {R"(x="0.5" Type="sines")", 0.5, 0, 0, 0, 0, 11, 0, 12},
        {R"(x="0.5" Type="Mode 9")", 0.5, 0, 0, 0, 0, 0, 0, 12},
        {R"(x="0.5" Type="")", 0.5, 0, 0, 0, 0, 0, 0, 12},
        // The older form without "Flags".
        {R"(x="0.5" fixed="1")", 0.5, 0, 0, 0, 0, 1, 0, 13},
        {R"(x="0.5" fixed="0")", 0.5, 0, 0, 0, 0, 1, 0, 12},
        {R"(x="0.5" fixed="1" Flags="80")", 0.5, 0, 0, 0, 0, 1, 0, 80},
        {R"(x="0.5" Flags="337")", 0.5, 0, 0, 0, 0, 1, 0, 81},
        // Curvatures clamped.
        {R"(x="0.5" c="1.5" cx="-3")", 0.5, 1, -1, 0, 0, 2, 0, 12},
        // Shares: LockSides copies the one share.
        {R"(x="0.5" SmoothX1="0.25" SmoothX2="0.5")", 0.5, 0, 0, 0.25, 0.25, 1, 0, 12},
        {R"(x="0.5" Flags="8" SmoothX1="0.25" SmoothX2="0.5")", 0.5, 0, 0, 0.25, 0.5, 1, 0, 8},
        {R"(x="0.5" SmoothingType="Mode 2")", 0.5, 0, 0, 0, 0, 1, 1, 12},
        {R"(x="0.5" SmoothingType="Mode 3")", 0.5, 0, 0, 0, 0, 1, 0, 12},
        // Numbers that are not finite take the default 0 ("nan" and "inf"
        // are no numbers to the parser, but 1e400 overflows to infinity).
        {R"(x="1e400" c="-1e999")", 0, 0, 0, 0, 0, 1, 0, 12},
        {R"(x="0.5" cx="1e400" SmoothX1="-1e400")", 0.5, 0, 0, 0, 0, 1, 0, 12},
        {R"(x="nan" c="inf")", 0, 0, 0, 0, 0, 1, 0, 12},
        {R"(x="0.5" cx="-inf" SmoothX1="nan")", 0.5, 0, 0, 0, 0, 1, 0, 12},
        {R"(x="0.5abc" c="x")", 0.5, 0, 0, 0, 0, 1, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        MEnvelope envelope;
        // y stays 0.25 in every case, so only the listed attributes vary. The default ranges keep
        // x 0.5 unclamped.
        Load(envelope, std::string("<Envelope><Point y=\"0.25\" ") + c.attributes + "/></Envelope>");
        ASSERT_EQ(envelope.GetCount(), 1);
        const Point& p = envelope.GetPoint(0);
        EXPECT_EQ(p.GetX(), c.x);
        EXPECT_EQ(p.GetY(), 0.25);
        EXPECT_EQ(p.GetC(), c.c);
        EXPECT_EQ(p.GetCX(), c.cx);
        EXPECT_EQ(p.GetSmoothX1(), c.smoothX1);
        EXPECT_EQ(p.GetSmoothX2(), c.smoothX2);
        EXPECT_EQ(p.GetType(), c.type);
        EXPECT_EQ(p.GetSmoothingType(), c.smoothingType);
        // Packs bits 0 to 7 into one int so it can be compared with the stored Flags numbers.
        int flags = 0;
        for (int bit = 0; bit < 8; ++bit)
            flags |= int(p.GetFlags().GetFlag(bit)) << bit;
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(MEnvelopeXml, LoadingReplacesThePointsAndNormalises)
{
    MEnvelope envelope;
    envelope.InitEnds(0, 1);
    envelope.SetMinX(-2);
    envelope.SetMaxX(3);
    // No Point child is present, so the two InitEnds points are dropped and the count is 0.
    // DrawingMode is read from the root. MinX and MaxX keep the values set before loading.
    Load(envelope, R"(<Envelope DrawingMode="1"><Other x="0.5"/></Envelope>)");
    EXPECT_EQ(envelope.GetCount(), 0);
    EXPECT_TRUE(envelope.GetDrawingMode());
    EXPECT_EQ(envelope.GetMinX(), -2);
    EXPECT_EQ(envelope.GetMaxX(), 3);

    // Out of range and out of order: clamped, separated (the free point
    // pushed below MinX is removed), sorted.
    MEnvelope loaded;
    // Both ys are clamped into 0..1: y 2 becomes 1 and y -3 becomes 0. The free point from x 0.3
    // with y 0.5 is the one removed. The point clamped from x 5 ends 1e-10 left of 0.3, which is
    // why the middle point's y is 0.
    Load(loaded,
         R"(<Envelope><Point x="0.8" y="2"/><Point x="5" y="-3"/><Point x="0.3" y="0.5"/>)"
         R"(<Point x="-1" y="0.5" Flags="1"/></Envelope>)");
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(Xs(loaded), (std::vector<double> {0, 0.3 - 1e-10, 0.8}));
    EXPECT_TRUE(loaded.GetPoint(0).IsFixedX());
    EXPECT_EQ(loaded.GetPoint(1).GetY(), 0);
    EXPECT_EQ(loaded.GetPoint(2).GetY(), 1);
}

TEST(MEnvelopeOperations, InitEndsAppendsTwoFixedEnds)
{
    // The ends go to MinX and the default MaxX of 1, so with MinX -1 they lie at -1 and 1, with y
    // 0 and 1.
    MEnvelope envelope;
    envelope.SetMinX(-1);
    envelope.InitEnds(0, 1);
    ASSERT_EQ(envelope.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Point& p = envelope.GetPoint(i);
        EXPECT_EQ(p.GetX(), i == 0 ? -1 : 1);
        EXPECT_EQ(p.GetY(), i);
        EXPECT_TRUE(p.IsFixedX());
        EXPECT_FALSE(p.IsFixedY());
        EXPECT_EQ(p.GetType(), MEnvelope::Mode2);
        EXPECT_EQ(p.GetC(), 0);
    }
}

TEST(MEnvelopeOperations, Normalize)
{
    struct P {
        double x, y;
        int flags;
    };
    struct Case {
        const char* name;
        std::vector<P> points;
        std::vector<double> xs;
        std::vector<int> flags; // of the normalised points
    };
    // Separation moves free points by 1e-10 against the list order. A free point behind a fixed or
    // locked left neighbour goes just right of it; of two free points at one x, the left one moves
    // left. A free point with no room inside MinX..MaxX is removed. Clamping x and y into range
    // happens before separation.
    const Case cases[] = {
        {"a free point onto its left neighbour",
         {{0, 0, FixedX}, {0.4, 0, Locked}, {0.4, 0, 0}, {1, 0, FixedX}},
         {0, 0.4, 0.4 + 1e-10, 1},
         {FixedX, Locked, 0, FixedX}},
        {"a free point past its left neighbour",
         {{0, 0, FixedX}, {0.4, 0, FixedX}, {0.3, 0, 0}, {1, 0, FixedX}},
         {0, 0.4, 0.4 + 1e-10, 1},
         {FixedX, FixedX, 0, FixedX}},
        {"of two free points at one x the left one yields",
         {{0, 0, FixedX}, {0.4, 0, 0}, {0.4, 0, 0}, {1, 0, FixedX}},
         {0, 0.4 - 1e-10, 0.4, 1},
         {FixedX, 0, 0, FixedX}},
        {"a free point after a neighbour at MaxX is removed",
         {{0, 0, FixedX}, {1, 0, FixedX}, {1, 0, 0}},
         {0, 1},
         {FixedX, FixedX}},
        {"a free point before a neighbour at MinX is removed",
         {{0, 0, 0}, {0, 0, Locked}, {1, 0, FixedX}},
         {0, 1},
         {Locked, FixedX}},
        {"fixed and locked points are sorted, not moved",
         {{0, 0, FixedX}, {0.7, 0, Locked}, {0.5, 0, FixedX}, {1, 0, FixedX}},
         {0, 0.5, 0.7, 1},
         {FixedX, FixedX, Locked, FixedX}},
        {"clamping comes first", {{0, 0, FixedX}, {0.5, 0, 0}, {5, 7, 0}}, {0, 0.5, 1}, {FixedX, 0, 0}},
        {"clamped onto a neighbour at MaxX",
         {{0, 0, FixedX}, {1, 0, FixedX}, {5, 0, 0}},
         {0, 1},
         {FixedX, FixedX}},
        {"a fully fixed point goes first at equal x",
         {{0.5, 0, 0}, {0.5, 0, FixedX | FixedY}, {0.2, 0, FixedX}},
         {0.2, 0.5 - 1e-10, 0.5},
         {FixedX, 0, FixedX | FixedY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MEnvelope envelope;
        for (const P& p : c.points)
            AddPoint(envelope, p.x, p.y, p.flags);
        envelope.Normalize();
        EXPECT_EQ(Xs(envelope), c.xs);
        std::vector<int> flags;
        for (int i = 0; i < envelope.GetCount(); ++i) {
            const Point& p = envelope.GetPoint(i);
            flags.push_back((p.IsFixedX() ? FixedX : 0) | (p.IsFixedY() ? FixedY : 0)
                            | (p.IsLocked() ? Locked : 0));
            // After normalising, every y lies in 0..1. The "clamping comes first" case brings y 7
            // down to 1.
            EXPECT_GE(p.GetY(), 0);
            EXPECT_LE(p.GetY(), 1);
        }
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(MEnvelopeOperations, SortIsStable)
{
    MEnvelope envelope;
    for (double y : {0.1, 0.2, 0.3})
        AddPoint(envelope, 0.5, y);
    AddPoint(envelope, 0.25, 0.4);
    AddPoint(envelope, 0.5, 0.5);
    AddPoint(envelope, 0, 0.6);
    AddPoint(envelope, 0.5, 0.7, FixedX | FixedY);
    // Points at equal x keep their insertion order, except the fully fixed one, which goes first
    // among them. The expected ys at x 0.5 are 0.7, then 0.1, 0.2, 0.3, 0.5.
    envelope.Sort();
    std::vector<double> ys;
    for (int i = 0; i < envelope.GetCount(); ++i)
        ys.push_back(envelope.GetPoint(i).GetY());
    EXPECT_EQ(ys, (std::vector<double> {0.6, 0.4, 0.7, 0.1, 0.2, 0.3, 0.5}));
}

TEST(MEnvelopeOperations, RemoveDuplicatesSelectionAndDeletion)
{
    MEnvelope envelope;
    AddPoint(envelope, 0, 0, FixedX);
    AddPoint(envelope, 0, 1e-21, FixedX);
    AddPoint(envelope, 0.3, 0.5, Locked);
    AddPoint(envelope, 0.3, 0.6);
    AddPoint(envelope, 0.5, 0.5, FixedY);
    AddPoint(envelope, 0.7, 0.5);
    AddPoint(envelope, 1, 0.5, FixedX);
    // The two x 0 points, with y 0 and 1e-21, count as one. The two x 0.3 points, with y 0.5 and
    // 0.6, both stay.
    envelope.RemoveDuplicates();
    EXPECT_EQ(Xs(envelope), (std::vector<double> {0, 0.3, 0.3, 0.5, 0.7, 1}));

    envelope.GetPoint(2).SetSelected(true);
    EXPECT_EQ(envelope.GetSelectedCount(), 1);
    envelope.SelectAll();
    EXPECT_EQ(envelope.GetSelectedCount(), 6);
    envelope.DeselectAll();
    EXPECT_EQ(envelope.GetSelectedCount(), 0);

    // Locked does not protect a selected point; FixedX and FixedY do.
    envelope.SelectAll();
    envelope.GetPoint(4).SetSelected(false);
    envelope.DeleteSelected();
    EXPECT_EQ(Xs(envelope), (std::vector<double> {0, 0.5, 0.7, 1}));
}

TEST(MEnvelopeOperations, FindSegment)
{
    MEnvelope envelope;
    // An empty envelope gives segment 0 for any x.
    EXPECT_EQ(envelope.FindSegment(0.5), 0);
    for (double x : {0.0, 0.5, 1.0})
        AddPoint(envelope, x, 0);
    // x below the first point gives -1. x in [x_i, x_(i+1)) gives i. x at or past the last point
    // gives the count, 3, so x 1 gives 3, not 2.
    const std::pair<double, int> cases[]
        = {{-0.1, -1}, {0, 0}, {0.25, 0}, {0.5, 1}, {0.99, 1}, {1, 3}, {7, 3}};
    for (const auto& [x, segment] : cases)
        EXPECT_EQ(envelope.FindSegment(x), segment) << x;
}

TEST(MEnvelopeOperations, SmoothingAreasAndBounds)
{
    struct Case {
        int index;
        bool proportional;
        double left, right;
    };
    const Case cases[] = {
        {0, false, -0.2, 0.2}, {0, true, -0.2, 0.2}, {1, false, 0.2, 0.7},
        {1, true, 0.2, 0.6},   {2, false, 0.7, 1.3}, {2, true, 0.7, 1.3},
    };
    MEnvelope envelope;
    for (double x : {0.0, 0.4, 1.0})
        AddPoint(envelope, x, 0);
    // Around point 1 (neighbours 0 and 1.0), the non-proportional area runs to the midpoints 0.2
    // and 0.7. Proportional uses the smaller half-gap, 0.2, on both sides, giving 0.2..0.6. An end
    // point mirrors its one half-gap, so point 0 gives -0.2..0.2 either way.
    for (const Case& c : cases) {
        envelope.GetPoint(c.index).SetProportional(c.proportional);
        double left, right;
        envelope.GetSmoothingArea(c.index, left, right);
        EXPECT_NEAR(left, c.left, 1e-15) << c.index << " " << c.proportional;
        EXPECT_NEAR(right, c.right, 1e-15) << c.index << " " << c.proportional;
    }

    // Shares scale the area; LockSides uses SmoothX1 on both sides.
    Point& middle = envelope.GetPoint(1);
    middle.SetProportional(false);
    middle.SetSmoothX1(0.5);
    middle.SetSmoothX2(1);
    double left, right;
    // Shares scale the area's sides from the point. With LockSides, SmoothX1 0.5 gives left
    // 0.4-0.5*0.2=0.3 and right 0.4+0.5*0.3=0.55. Unlocked, SmoothX2 1 gives right 0.4+0.3=0.7,
    // and SmoothX1 0 leaves left at 0.4.
    envelope.GetSmoothingBounds(1, left, right);
    EXPECT_NEAR(left, 0.3, 1e-15);
    EXPECT_NEAR(right, 0.55, 1e-15);
    middle.SetLockSides(false);
    envelope.GetSmoothingBounds(1, left, right);
    EXPECT_NEAR(right, 0.7, 1e-15);
    middle.SetSmoothX1(0);
    envelope.GetSmoothingBounds(1, left, right);
    EXPECT_EQ(left, 0.4);

    // Fewer than two points: the point itself.
    MEnvelope one;
    // With a single point both bounds equal its x, whatever its share.
    AddPoint(one, 0.25, 0).SetSmoothX1(1);
    one.GetSmoothingBounds(0, left, right);
    EXPECT_EQ(left, 0.25);
    EXPECT_EQ(right, 0.25);
    // Index 1 is past the single point, so GetSmoothingArea throws; the test checks the
    // exception's message.
    EXPECT_EQ(test::ExceptionMessage([&] { one.GetSmoothingArea(1, left, right); }), "Index out of range.");
}

TEST(MEnvelopeOperations, CurvatureTexts)
{
    struct Case {
        int type;
        double cx, c;
        const char* text;
    };
    // Percent types round half upward: -0.125 shows "-12%" and 0.125 shows "13%". Free1 shows cx
    // and c as "25% x -40%". The counted types switch between singular and plural, and a c of -1
    // gives 64 pulses. Smooth1, Smooth2 and type 12 give empty text.
    const Case cases[] = {
        {0, 0, 0.3, "30%"},
        {1, 0, -0.125, "-12%"},
        {2, 0, 0.125, "13%"},
        {4, 0, 1, "100%"},
        {3, 0.25, -0.4, "25% x -40%"},
        {9, 0, 0.5, "16 teeth"},
        {7, 0, 0.1, "1 stair"},
        {7, 0, 0.2, "3 stairs"},
        {8, 0, 0, "1 pulse"},
        {8, 0, -1, "64 pulses"},
        {9, 0, 0, "1 tooth"},
        {10, 0, 0.1, "1 triangle"},
        {10, 0, 0.5, "16 triangles"},
        {11, 0, 0.1, "1 wave"},
        {11, 0, 0.2, "3 waves"},
        {5, 0.5, 0.5, ""},
        {6, 0, 0.5, ""},
        {12, 0, 0.5, ""},
    };
    for (const Case& c : cases) {
        Point p;
        p.SetType(c.type);
        p.SetCX(c.cx);
        p.SetC(c.c);
        EXPECT_EQ(p.GetCurvatureText().ToUTF8(), c.text) << c.type << " " << c.c;
    }
}
