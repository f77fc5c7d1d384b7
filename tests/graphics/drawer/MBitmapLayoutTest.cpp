/*
 * Tests the bitmap-layout helpers through a recording drawer that logs each primitive call as a
 * text line, with the test's three colours written as B, F and G. Each table case runs one call on
 * a fresh recorder and compares its log with the expected lines, so the order of primitives, their
 * inclusive rectangles, alpha and colour op are all fixed. The op appears as its MColorOp number:
 * 1 for Alphablend, 3 for Copy and 7 for Add. The cases cover single pieces by fill, nine-piece
 * layouts by corner size, gradient types, style rectangles by corner type and width, and the name
 * parsers with their exception text and code.
 */
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawer.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/graphics/RecordingDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// All three are opaque, so the transparent variants built in Style never match them and print as
// hex.
const MColor BorderColour(0x11, 0x22, 0x33, 0xFF);
const MColor FillColour(0x44, 0x55, 0x66, 0xFF);
const MColor GradientColour(0x77, 0x88, 0x99, 0xFF);

using test::Text;

// The test's colours by letter, so the tables read.
std::string ColourName(MColor c)
{
    if (c == BorderColour)
        return "B";
    if (c == FillColour)
        return "F";
    if (c == GradientColour)
        return "G";
    // Any other colour prints as its eight-digit hex text.
    return c.ToString().ToUTF8();
}
// The recorder of these tests names the test's colours by letter.
struct ColourLetterRecorder : test::RecordingDrawer {
    // colorText is the recorder's hook for writing colours; setting it sends every logged colour
    // through ColourName.
    ColourLetterRecorder() { colorText = ColourName; }
};

// Puts each line on its own indented row so that failure messages stay readable.
std::string Joined(const Log& log)
{
    std::string s;
    for (const std::string& line : log)
        s += "\n  " + line;
    return s;
}

} // namespace

TEST(MBitmapLayout, PiecesByFill)
{
    MBitmap bitmap(8, 8), empty;
    struct Case {
        uint8_t fill;
        MBitmap* bitmap;
        Log expected;
    };
    // HPattern is logged as StretchBltV and VPattern as StretchBltH. Disabled, any flag combined
    // with it, an empty bitmap and a null pointer all draw nothing.
    const Case cases[] = {
        {MBitmapFill::Stretch, &bitmap, {"StretchBlt (0,0,9,9) (1,1,2,2) 77 7"}},
        {MBitmapFill::HPattern, &bitmap, {"StretchBltV (0,0,9,9) (1,1,2,2) 77 7"}},
        {MBitmapFill::VPattern, &bitmap, {"StretchBltH (0,0,9,9) (1,1,2,2) 77 7"}},
        {MBitmapFill::Pattern, &bitmap, {"PatBlt (0,0,9,9) (1,1,2,2) 77 7"}},
        {MBitmapFill::Disabled, &bitmap, {}},
        {MBitmapFill::Disabled | MBitmapFill::Pattern, &bitmap, {}},
        {0x84, &bitmap, {}},
        {MBitmapFill::Stretch, &empty, {}},
        {0x80, &empty, {}},
        {MBitmapFill::Pattern, nullptr, {}},
    };
    for (const Case& c : cases) {
        ColourLetterRecorder d;
        // The destination, source, op Add and alpha 77 pass straight into the logged primitive.
        d.PaintBitmapPiece(MRect(0, 0, 9, 9), c.bitmap, MRect(1, 1, 2, 2), c.fill, MColorOp::Add, 77);
        EXPECT_EQ(d.log, c.expected) << "fill " << int(c.fill) << Joined(d.log);
    }
    // Values outside the known flags throw before anything is drawn. 0x80 throws here but not with
    // the empty bitmap above, so the bitmap is checked before the flags.
    for (uint8_t fill : {uint8_t(8), uint8_t(0x80), uint8_t(0x13)}) {
        ColourLetterRecorder d;
        // Starting at 1 shows that the call wrote the code 0.
        uint32_t code = 1;
        EXPECT_EQ(
            test::ExceptionMessage(
                [&] { d.PaintBitmapPiece(MRect(0, 0, 9, 9), &bitmap, MRect(), fill, MColorOp::Add, 77); },
                &code),
            "Invalid bitmap layout flags specified for processing.")
            << int(fill);
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(d.log.empty());
    }
}

TEST(MBitmapLayout, NinePieces)
{
    MBitmap bitmap(30, 20);
    const MRect source(0, 0, 29, 19);
    struct Case {
        const char* name;
        MRect destination;
        MPoint corner;
        uint8_t centre, topBottom, leftRight;
        Log expected;
    };
    // Pieces come in the order top and bottom edges, four corners, left and right sides, then the
    // centre. Corner x = 4 columns and y = 3 rows, so the centre's destination (4,3)-(55,36) maps
    // to the source's (4,3)-(25,16). BitBlt logs only the source origin, since corners copy at
    // their own size. A destination of the source's size is a single BitBlt taken before the flags
    // are checked, so the invalid side fill 8 in the first case does not throw.
    const Case cases[] = {
        {"the source's own size: one copy",
         MRect(10, 10, 39, 29),
         MPoint(4, 3),
         MBitmapFill::Disabled,
         MBitmapFill::Disabled,
         8,
         {"BitBlt (10,10,39,29) (0,0) 200 1"}},
        {"corners (4, 0): full-height sides around the centre",
         MRect(0, 0, 59, 39),
         MPoint(4, 0),
         MBitmapFill::Stretch,
         MBitmapFill::Pattern,
         MBitmapFill::HPattern,
         {"StretchBltV (0,0,3,39) (0,0,3,19) 200 1", "StretchBltV (56,0,59,39) (26,0,29,19) 200 1",
          "StretchBlt (4,0,55,39) (4,0,25,19) 200 1"}},
        {"no corners: the centre covers everything",
         MRect(0, 0, 59, 39),
         MPoint(0, 0),
         MBitmapFill::Pattern,
         MBitmapFill::Stretch,
         MBitmapFill::Stretch,
         {"PatBlt (0,0,59,39) (0,0,29,19) 200 1"}},
        {"all nine pieces",
         MRect(0, 0, 59, 39),
         MPoint(4, 3),
         MBitmapFill::Stretch,
         MBitmapFill::VPattern,
         MBitmapFill::HPattern,
         {"StretchBltH (4,0,55,2) (4,0,25,2) 200 1", "StretchBltH (4,37,55,39) (4,17,25,19) 200 1",
          "BitBlt (0,0,3,2) (0,0) 200 1", "BitBlt (0,37,3,39) (0,17) 200 1",
          "BitBlt (56,0,59,2) (26,0) 200 1", "BitBlt (56,37,59,39) (26,17) 200 1",
          "StretchBltV (0,3,3,36) (0,3,3,16) 200 1", "StretchBltV (56,3,59,36) (26,3,29,16) 200 1",
          "StretchBlt (4,3,55,36) (4,3,25,16) 200 1"}},
        {"disabled edges leave corners and centre",
         MRect(0, 0, 59, 39),
         MPoint(4, 3),
         MBitmapFill::Pattern,
         MBitmapFill::Disabled,
         MBitmapFill::Disabled,
         {"BitBlt (0,0,3,2) (0,0) 200 1", "BitBlt (0,37,3,39) (0,17) 200 1",
          "BitBlt (56,0,59,2) (26,0) 200 1", "BitBlt (56,37,59,39) (26,17) 200 1",
          "PatBlt (4,3,55,36) (4,3,25,16) 200 1"}},
        {"corners (0, 3): top and bottom edges only, no corner copies",
         MRect(0, 0, 59, 39),
         MPoint(0, 3),
         MBitmapFill::Stretch,
         MBitmapFill::Pattern,
         MBitmapFill::Stretch,
         {"PatBlt (0,0,59,2) (0,0,29,2) 200 1", "PatBlt (0,37,59,39) (0,17,29,19) 200 1",
          "StretchBlt (0,3,59,36) (0,3,29,16) 200 1"}},
    };
    for (const Case& c : cases) {
        ColourLetterRecorder d;
        d.PaintBitmapLayout(c.destination, &bitmap, source, c.corner, c.centre, c.topBottom, c.leftRight,
                            MColorOp::Alphablend, 200);
        EXPECT_EQ(d.log, c.expected) << c.name << Joined(d.log);
    }
    ColourLetterRecorder d;
    MBitmap empty;
    d.PaintBitmapLayout(MRect(0, 0, 59, 39), &empty, source, MPoint(4, 3), 0, 0, 0, MColorOp::Copy, 255);
    // The empty bitmap returns before any piece or flag is looked at.
    EXPECT_TRUE(d.log.empty()) << "an empty bitmap draws nothing";
    uint32_t code = 1;
    EXPECT_EQ(test::ExceptionMessage(
                  [&] {
                      // Centre fill 9 throws even though zero corners leave only the centre piece.
                      d.PaintBitmapLayout(MRect(0, 0, 59, 39), &bitmap, source, MPoint(0, 0), 9, 0, 0,
                                          MColorOp::Copy, 255);
                  },
                  &code),
              "Invalid bitmap layout flags specified for processing.");
}

TEST(MBitmapLayout, GradientTypes)
{
    const MRect r(0, 0, 9, 9);
    const MColor a = FillColour, b = GradientColour;
    // Types 0 to 3 use direction 2 and types 4 to 7 use direction 1. Odd types swap the colours,
    // and types 2, 3, 6 and 7 split the rectangle in half, with the second half mirrored. Types 8
    // and -1 draw nothing, and the trailing 3 is the Copy op.
    const std::vector<Log> expected = {
        {"FillRectangleGradient (0,0,9,9) F G 2 3"},
        {"FillRectangleGradient (0,0,9,9) G F 2 3"},
        {"FillRectangleGradient (0,0,9,4) F G 2 3", "FillRectangleGradient (0,5,9,9) G F 2 3"},
        {"FillRectangleGradient (0,0,9,4) G F 2 3", "FillRectangleGradient (0,5,9,9) F G 2 3"},
        {"FillRectangleGradient (0,0,9,9) F G 1 3"},
        {"FillRectangleGradient (0,0,9,9) G F 1 3"},
        {"FillRectangleGradient (0,0,4,9) F G 1 3", "FillRectangleGradient (5,0,9,9) G F 1 3"},
        {"FillRectangleGradient (0,0,4,9) G F 1 3", "FillRectangleGradient (5,0,9,9) F G 1 3"},
        {},
    };
    for (int type = 0; type <= 8; ++type) {
        ColourLetterRecorder d;
        d.FillRectangleGradientType(r, a, b, type, MColorOp::Copy);
        EXPECT_EQ(d.log, expected[type]) << "type " << type << Joined(d.log);
    }
    ColourLetterRecorder d;
    d.FillRectangleGradientType(r, a, b, -1, MColorOp::Copy);
    EXPECT_TRUE(d.log.empty());
    // The split is a signed division: rows -3 to 0 split after row -1.
    d.FillRectangleMirrorGradient(MRect(0, -3, 9, 0), a, b, 2, MColorOp::Add);
    // Any direction but 2 splits the columns and passes the direction on.
    d.FillRectangleMirrorGradient(MRect(-4, 0, 1, 3), a, b, 7, MColorOp::Add);
    // Columns -4 to 1 split the same way: (-4 + 1) / 2 = -1, giving -4..-1 and 0..1.
    EXPECT_EQ(d.log,
              (Log {"FillRectangleGradient (0,-3,9,-1) F G 2 7", "FillRectangleGradient (0,0,9,0) G F 2 7",
                    "FillRectangleGradient (-4,0,-1,3) F G 7 7", "FillRectangleGradient (0,0,1,3) G F 7 7"}));
}

namespace {

// The rectangle (10,20)-(49,59) is 40 pixels square. An unwanted border or fill gets alpha 0, and
// without a gradient the gradient colour equals the fill colour.
MStyleRectangle Style(int32_t cornerType, int32_t width, int32_t corner, bool border, bool fill,
                      bool gradient)
{
    MStyleRectangle s;
    s.rect = MRect(10, 20, 49, 59);
    s.borderOp = MColorOp::Add;
    s.fillOp = MColorOp::Copy;
    s.borderColor = border ? BorderColour : MColor(0x11, 0x22, 0x33, 0);
    s.fillColor = fill ? FillColour : MColor(0x44, 0x55, 0x66, 0);
    s.gradientColor = gradient ? GradientColour : s.fillColor;
    // Type 4 shows up in the log as direction 1, as in GradientTypes.
    s.gradientType = 4;
    s.lineWidth = width;
    s.cornerSize = corner;
    s.cornerType = cornerType;
    return s;
}

// The four border strips of width 3: full-height left and right sides first, then the top and
// bottom ends between them.
const std::string Strips3 = "FillRectangle (10,20,12,59) B 7|FillRectangle (47,20,49,59) B 7|"
                            "FillRectangle (13,20,46,22) B 7|FillRectangle (13,57,46,59) B 7";

// Splits on '|' into log lines. An empty string gives an empty log, which matches the cases that
// draw nothing.
Log Split(const std::string& lines)
{
    Log log;
    std::string::size_type start = 0;
    while (start < lines.size()) {
        const std::string::size_type end = std::min(lines.find('|', start), lines.size());
        log.push_back(lines.substr(start, end - start));
        start = end + 1;
    }
    return log;
}

} // namespace

TEST(MBitmapLayout, StyleRectangles)
{
    const std::string roundFill = "FillRoundRectangle (10,20,49,59) 6 F 3";
    const std::string roundBorder = "RoundRectangle (10,20,49,59) 6 B 7";
    // Corner size 6 moves each corner point 6 along both edges, starting on the left side and
    // going down.
    const std::string octagon = "[(10,26) (10,53) (16,59) (43,59) (49,53) (49,26) (43,20) (16,20)]";
    // At width 3 the fill is the octagon moved 3 inward on every side, with its diagonals kept at
    // the same slope.
    const std::string cut3
        = "FillPolygon [(13,26) (13,53) (16,56) (43,56) (46,53) (46,26) (43,23) (16,23)] F 3 "
          "(0,0)";
    // The border at width 3 is one quadrilateral per corner between the outer and inner diagonals,
    // then four straight strips between the corners.
    const std::string cutBorder3 = "FillPolygon [(10,26) (13,26) (16,23) (16,20)] B 7 (0,0)|"
                                   "FillPolygon [(10,53) (13,53) (16,56) (16,59)] B 7 (0,0)|"
                                   "FillPolygon [(49,53) (46,53) (43,56) (43,59)] B 7 (0,0)|"
                                   "FillPolygon [(49,26) (46,26) (43,23) (43,20)] B 7 (0,0)|"
                                   "FillRectangle (10,27,12,52) B 7|FillRectangle (47,27,49,52) B 7|"
                                   "FillRectangle (17,20,42,22) B 7|FillRectangle (17,57,42,59) B 7";
    // The top and bottom three rows widen by one pixel per row, from 12..46 to 10..48, and the
    // sides then fill rows 23 to 56.
    const std::string bevel3 = "FillRectangle (12,20,46,20) B 7|FillRectangle (12,59,46,59) B 7|"
                               "FillRectangle (11,21,47,21) B 7|FillRectangle (11,58,47,58) B 7|"
                               "FillRectangle (10,22,48,22) B 7|FillRectangle (10,57,48,57) B 7|"
                               "FillRectangle (10,23,12,56) B 7|FillRectangle (47,23,49,56) B 7";
    // Each disc of radius 3 is centred 3 in from both edges and clipped to its 3 x 3 corner box.
    // The clip is then put back to the recorder's starting (0,0,99,99) before the strips.
    const std::string round3 = "SetClipRect (10,20,12,22)|FillCircle (13,23) 3 B 7|"
                               "SetClipRect (10,57,12,59)|FillCircle (13,56) 3 B 7|"
                               "SetClipRect (47,57,49,59)|FillCircle (46,56) 3 B 7|"
                               "SetClipRect (47,20,49,22)|FillCircle (46,23) 3 B 7|"
                               "SetClipRect (0,0,99,99)|FillRectangle (10,23,12,56) B 7|"
                               "FillRectangle (47,23,49,56) B 7|FillRectangle (13,20,46,22) B 7|"
                               "FillRectangle (13,57,46,59) B 7";
    struct Case {
        const char* name;
        MStyleRectangle style;
        std::string expected;
    };
    // The fill comes before the border and is inset by the width once the border is wider than 1,
    // but it covers the whole rectangle when the border has alpha 0. A fill colour of alpha 0
    // skips the fill even with an opaque gradient colour, and a gradient colour equal to the fill
    // colour gives a plain FillRectangle.
    const Case cases[] = {
        {"nothing visible", Style(0, 1, 0, false, false, true), ""},
        // Square corners, whatever the type, when the corner measure is 0 or less.
        {"square, width 1", Style(0, 1, 0, true, true, false),
         "FillRectangle (11,21,48,58) F 3|Rectangle (10,20,49,59) B 7"},
        {"square, width 1, fill only", Style(0, 1, 0, false, true, false), "FillRectangle (10,20,49,59) F 3"},
        {"square, width 1, border only", Style(2, 1, 0, true, false, true), "Rectangle (10,20,49,59) B 7"},
        {"square, width 3: sides, then ends between them", Style(0, 3, 0, true, true, true),
         "FillRectangleGradient (13,23,46,56) F G 1 3|" + Strips3},
        {"square, width 3, border only", Style(0, 3, 0, true, false, false), Strips3},
        {"round border corners, width 1, are square", Style(1, 1, 6, true, true, false),
         "FillRectangle (11,21,48,58) F 3|Rectangle (10,20,49,59) B 7"},
        {"bevelled corners, width 1, are square", Style(3, 1, 6, false, true, true),
         "FillRectangleGradient (10,20,49,59) F G 1 3"},
        {"unknown type with a corner measure draws nothing", Style(4, 3, 6, true, true, false), ""},
        {"unknown type without one is square", Style(4, 1, 0, true, false, false),
         "Rectangle (10,20,49,59) B 7"},
        // Rounded: neither the width nor the gradient plays a part.
        {"rounded, width 1", Style(0, 1, 6, true, true, true), roundFill + "|" + roundBorder},
        {"rounded, width 3", Style(0, 3, 6, true, true, false), roundFill + "|" + roundBorder},
        {"rounded, width 8, fill only", Style(0, 8, 6, false, true, false), roundFill},
        {"rounded, width 8, border only", Style(0, 8, 6, true, false, false), roundBorder},
        // Cut corners.
        {"cut, width 1", Style(2, 1, 6, true, true, true),
         "FillPolygon " + octagon + " F 3 (0,0)|PolyLine " + octagon.substr(0, octagon.size() - 1)
             + " (10,26)] B 7 1 (0,0)"},
        {"cut, width 1, border only", Style(2, 1, 6, true, false, false),
         "PolyLine " + octagon.substr(0, octagon.size() - 1) + " (10,26)] B 7 1 (0,0)"},
        {"cut, width 3 below the corner size", Style(2, 3, 6, true, true, true), cut3 + "|" + cutBorder3},
        {"cut, width 3, fill only", Style(2, 3, 6, false, true, false), cut3},
        {"cut, width 3, border only", Style(2, 3, 6, true, false, false), cutBorder3},
        {"cut, width at the corner size: bevelled", Style(2, 3, 3, true, true, false),
         "FillRectangle (13,23,46,56) F 3|" + bevel3},
        {"cut, width above the corner size: bevelled", Style(2, 3, 2, true, false, false), bevel3},
        // Round border corners: each disc clipped to its corner box, then the strips.
        {"round border corners, width 3", Style(1, 3, 0, true, true, true),
         "FillRectangleGradient (13,23,46,56) F G 1 3|" + round3},
        {"round border corners, width 3, fill only", Style(1, 3, 6, false, true, false),
         "FillRectangle (10,20,49,59) F 3"},
        {"bevelled corners, width 3", Style(3, 3, 9, true, true, false),
         "FillRectangle (13,23,46,56) F 3|" + bevel3},
        {"bevelled corners, width 3, border only", Style(3, 3, 0, true, false, true), bevel3},
        // A negative width would move the fill outwards.
        {"negative width keeps the fill inside", Style(0, -2, 0, true, true, false),
         "FillRectangle (10,20,49,59) F 3|Rectangle (10,20,49,59) B 7"},
    };
    for (const Case& c : cases) {
        ColourLetterRecorder d;
        d.PaintStyleRectangle(c.style);
        EXPECT_EQ(d.log, Split(c.expected)) << c.name << Joined(d.log);
        // The clip must come back even in the cases that set it once per corner.
        EXPECT_EQ(d.clip, MRect(0, 0, 99, 99)) << c.name << ": the clip is as it was";
    }
}

TEST(MBitmapLayout, RoundBorderCornersSkipCornersOutsideTheClip)
{
    ColourLetterRecorder d;
    // A clip ending at x = 30 leaves out the right corner boxes at 46..49, so only the two left
    // discs are drawn. The strips are drawn regardless, and the clip is restored to its narrowed
    // value.
    d.clip = MRect(0, 0, 30, 99);
    d.PaintStyleRectangle(Style(1, 4, 0, true, false, false));
    EXPECT_EQ(d.log,
              Split("SetClipRect (10,20,13,23)|FillCircle (14,24) 4 B 7|"
                    "SetClipRect (10,56,13,59)|FillCircle (14,55) 4 B 7|"
                    "SetClipRect (0,0,30,99)|"
                    "FillRectangle (10,24,13,55) B 7|FillRectangle (46,24,49,55) B 7|"
                    "FillRectangle (14,20,45,23) B 7|FillRectangle (14,56,45,59) B 7"))
        << Joined(d.log);
    EXPECT_EQ(d.clip, MRect(0, 0, 30, 99));
}

TEST(MBitmapLayout, HugeBevelWidthsVisitOnlyVisibleRows)
{
    ColourLetterRecorder d;
    // A width of a billion on a 100 x 100 rectangle must not run the bevel loop a billion times.
    MStyleRectangle s = Style(3, 1'000'000'000, 0, true, false, false);
    s.rect = MRect(0, 0, 99, 99);
    d.PaintStyleRectangle(s);
    // 100 visible rows, each a top and a bottom line, then the two sides.
    EXPECT_EQ(d.log.size(), 202u);
}

TEST(MBitmapLayout, FillNames)
{
    struct Case {
        const char* text;
        int value;
    };
    // Matching ignores case but not surrounding spaces, and empty text gives Stretch.
    const Case cases[] = {
        {"", 0},         {"Stretch", 0}, {"HPattern", 1}, {"VPattern", 2}, {"Pattern", 3},
        {"Disabled", 4}, {"pattern", 3}, {"PATTERN", 3},  {"hpattern", 1}, {"vPaTtErN", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(MBitmapFill::Parse(MString(c.text))), c.value) << c.text;
    // Near misses throw with the text quoted in the message and code 0.
    for (const char* text : {"Tile", " Pattern", "Pattern ", "Stretched", "0"}) {
        uint32_t code = 1;
        EXPECT_EQ(test::ExceptionMessage([&] { MBitmapFill::Parse(MString(text)); }, &code),
                  std::string("Invalid MBitmapFill identifier to parse (") + text + ").");
        EXPECT_EQ(code, 0u) << text;
    }
}

TEST(MBitmapLayout, ObjectLayoutNames)
{
    struct Case {
        const char* text;
        int horizontal, vertical;
    };
    // Unlike MBitmapFill, unknown layout names fall back to 0 instead of throwing. "Top" is 0
    // horizontally, and "Middle", "Centre" and "Right " are 0 on both axes.
    const Case cases[] = {
        {"", 0, 0},    {"Left", 0, 0},   {"Center", 1, 1}, {"center", 1, 1}, {"RIGHT", 2, 0},
        {"Top", 0, 0}, {"bottom", 0, 2}, {"Middle", 0, 0}, {"Centre", 0, 0}, {"Right ", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(MHorizontalObjectLayout::Parse(MString(c.text))), c.horizontal) << c.text;
        EXPECT_EQ(int(MVerticalObjectLayout::Parse(MString(c.text))), c.vertical) << c.text;
    }
    const char* horizontal[] = {"Left", "Center", "Right"};
    const char* vertical[] = {"Top", "Center", "Bottom"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(MHorizontalObjectLayout::GetName(i).ToUTF8(), horizontal[i]);
        EXPECT_EQ(MVerticalObjectLayout::GetName(i).ToUTF8(), vertical[i]);
    }
    // Just outside 0..2, both lookups return an empty name.
    for (int outside : {-1, 3}) {
        EXPECT_TRUE(MHorizontalObjectLayout::GetName(outside).IsEmpty());
        EXPECT_TRUE(MVerticalObjectLayout::GetName(outside).IsEmpty());
    }
}
