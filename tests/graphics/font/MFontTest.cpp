/*
 * Tests font opening, naming, sizing, styling and glyph caching, and the engine's lifetime,
 * against the box test fonts, installed system fonts and Python scripts that read the same files.
 * The descriptor tests check that family, bold and italic taken from a face match fontconfig and
 * the box fonts, and how descriptors compare. The MFont tests open files and memory, set sizes and
 * styles, and read glyph records whose numbers follow from the box fonts' 100-unit grid. The
 * engine tests rely on the global environment keeping a module alive. They shut the engine down,
 * restart it and share it across threads, checking that open fonts end closed.
 */
#include "graphics/font/MFont.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "graphics/font/MFontEngine.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using test::BoxFontFile;
using test::OpenBoxFont;
using test::ToMString;

// Collects every .ttf in the two system font folders; directory_iterator throws if a folder is
// missing, so both font packages must be installed.
std::vector<std::string> DebianFontFiles()
{
    std::vector<std::string> files;
    for (const char* folder : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".ttf")
                files.push_back(entry.path().string());
    return files;
}

// A descriptor carrying only a path, which is all OpenFile needs.
MFontDescriptor FileDescriptor(const std::filesystem::path& path)
{
    MFontDescriptor d;
    d.SetPath(ToMString(path));
    return d;
}

std::string Message(const MException& e) { return e.GetMessage().ToUTF8(); }

} // namespace

// fontconfig reads the same name tables; a style name other than regular,
// italic or bold becomes part of the family.
TEST(MFontDescriptor, SetFromFaceAgreesWithFontconfigOnTheDebianFonts)
{
    const std::vector<std::string> files = DebianFontFiles();
    ASSERT_GE(files.size(), 12u) << "fonts-dejavu-core and fonts-liberation2 must be installed";
    // Each output line holds five '|'-separated fields: path, family, style name, bold flag and
    // italic flag.
    std::istringstream lines(test::RunPythonScript("graphics/font/fc_faces.py", files));
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');)
            f.push_back(part);
        ASSERT_EQ(f.size(), 5u) << line;
        const MString style = MString::FromUTF8(f[2]);
        std::string family = f[1];
        // Example: family "X" with style "Semibold" is expected as "X Semibold", while a "Bold"
        // style keeps the family "X".
        if (style != MString("Regular") && style != MString("Italic") && style != MString("Bold"))
            family += " " + f[2];
        MFont font;
        font.OpenFile(FileDescriptor(f[0]));
        EXPECT_EQ(font.GetFamily().ToUTF8(), family) << f[0];
        EXPECT_EQ(font.IsBold(), f[3] == "1") << f[0];
        EXPECT_EQ(font.IsItalic(), f[4] == "1") << f[0];
        EXPECT_EQ(font.GetPath().ToUTF8(), f[0]);
        ++checked;
    }
    // Every file listed must have produced exactly one line.
    EXPECT_EQ(checked, int(files.size()));
}

TEST(MFontDescriptor, BoxFacesKeepOrExtendTheirFamily)
{
    struct Case {
        const char* file;
        const char* family;
        bool bold, italic;
    };
    const Case cases[] = {
        {"TarnwickBox-Regular.ttf", "Tarnwick Box", false, false},
        {"TarnwickBox-Bold.ttf", "Tarnwick Box", true, false},
        {"TarnwickBox-Italic.ttf", "Tarnwick Box", false, true},
        {"TarnwickBox-Semibold.ttf", "Tarnwick Box Semibold", false, false},
    };
    for (const Case& c : cases) {
        MFont font;
        font.OpenFile(FileDescriptor(BoxFontFile(c.file)));
        EXPECT_EQ(font.GetFamily().ToUTF8(), c.family) << c.file;
        EXPECT_EQ(font.IsBold(), c.bold) << c.file;
        EXPECT_EQ(font.IsItalic(), c.italic) << c.file;
    }
}

// Families compare without regard to case; within one family, the descriptor with fewer style bits
// sorts first.
TEST(MFontDescriptor, CompareOrdersByFamilyThenStyleCount)
{
    MFontDescriptor regular, bold, boldItalic, other;
    regular.SetFamily("Tarnwick Box");
    bold.SetFamily("tarnwick box"); // case does not matter
    bold.SetStyleFlag(MFontDescriptor::BoldFlag, true);
    boldItalic = bold;
    boldItalic.SetStyleFlag(MFontDescriptor::ItalicFlag, true);
    other.SetFamily("Tarnwick Bold Only");
    EXPECT_LT(MFontDescriptor::Compare(regular, bold), 0);
    EXPECT_LT(MFontDescriptor::Compare(bold, boldItalic), 0);
    // Bold-italic against regular differs by two style bits and returns 2.
    EXPECT_EQ(MFontDescriptor::Compare(boldItalic, regular), 2);
    // After the shared "Tarnwick Bo", 'x' sorts after 'l', so the result is positive.
    EXPECT_GT(MFontDescriptor::Compare(regular, other), 0);
    EXPECT_EQ(regular.CompareFamily("TARNWICK BOX"), 0);
    EXPECT_NE(regular.CompareFamily("Tarnwick Bo"), 0);

    // Assignment copies the two style bits and keeps the others.
    MFontDescriptor target;
    // 0x80 stands for a bit other than bold and italic, which must survive the assignment.
    target.SetStyleFlag(0x80, true);
    target = boldItalic;
    // 0x80 kept, plus bold 0x02 and italic 0x01 from boldItalic.
    EXPECT_EQ(target.GetStyleFlags(), 0x83);
}

TEST(MFont, OpeningWhatIsNotAFontFailsAndLeavesTheFontClosed)
{
    test::TempDir dir;
    const std::string font = test::ReadFile(BoxFontFile("TarnwickBox-Regular.ttf"));
    test::WriteFile(dir.Path() / "notes.ttf", "These are not the glyphs you are looking for.\n");
    // The first 100 bytes of a real font, ending inside its table directory.
    test::WriteFile(dir.Path() / "truncated.ttf", font.substr(0, 100)); // inside the table directory
    test::WriteFile(dir.Path() / "nameless.ttf", font.substr(0, font.size() / 3)); // the name table cut off
    test::WriteFile(dir.Path() / "empty.ttf", "");
    struct Case {
        const char* file;
        const char* message;
        uint32_t code;
    };
    // The message and code depend on how far reading gets: unknown format, invalid format, or a
    // missing family name.
    const Case cases[] = {
        {"notes.ttf", "Invalid file contents. Unknown font file format.", 256},
        {"truncated.ttf", "Invalid file contents. Unknown font file format.", 256},
        {"missing.ttf", "Invalid file contents. Invalid font file format.", 256},
        {"empty.ttf", "Invalid file contents. Invalid font file format.", 256}, // as the engine says by path
        // A file system that cannot map its files: the file is read, and its text is no font.
        {"/sys/devices/system/cpu/possible", "Invalid file contents. Unknown font file format.", 256},
        {"nameless.ttf", "Invalid font family name.", 0},
    };
    for (const Case& c : cases) {
        MFont f;
        // Each case starts from an open font, to show that a failed open leaves even that font
        // closed.
        OpenBoxFont(f, 10); // an open font is closed by the failed open
        try {
            f.OpenFile(FileDescriptor(dir.Path() / c.file));
            ADD_FAILURE() << c.file << " opened";
        } catch (const MException& e) {
            EXPECT_EQ(Message(e), c.message) << c.file;
            EXPECT_EQ(e.GetCode(), c.code) << c.file;
        }
        EXPECT_FALSE(f.IsOpen()) << c.file;
        // GetGlyph still returns a record on a closed font, with advance 0.
        EXPECT_EQ(f.GetGlyph(u'a')->GetAdvance(), 0) << "a closed font renders empty glyphs";
    }
    MFont memory;
    // The first 100 bytes of a font fail from memory too, and the font stays closed.
    EXPECT_THROW(memory.OpenMemory(font.data(), 100), MException);
    EXPECT_FALSE(memory.IsOpen());
}

// A font file is mapped while a face of it is open, and released with the
// last font that shares the face.
TEST(MFont, AFontFilesMappingGoesWithItsLastFace)
{
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "Mapped.ttf";
    std::filesystem::copy_file(BoxFontFile("TarnwickBox-Regular.ttf"), file);
    // Looks for the copied file among this process's memory mappings, a Linux /proc interface.
    const auto mapped = [&] {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.ends_with(" " + file.string()))
                return true;
        return false;
    };
    auto first = std::make_unique<MFont>();
    auto second = std::make_unique<MFont>();
    first->OpenFile(FileDescriptor(file));
    second->OpenFile(FileDescriptor(file));
    // Both fonts are open on the same file.
    EXPECT_TRUE(mapped());
    first.reset();
    EXPECT_TRUE(mapped()) << "the second font still reads the shared face";
    second.reset();
    EXPECT_FALSE(mapped()) << "released with the last face";
}

TEST(MFont, PathsReachTheEngineAsUtf8)
{
    test::TempDir dir;
    // A folder name with non-ASCII UTF-8 bytes, to check that the path survives the round trip
    // unchanged.
    const std::filesystem::path folder = dir.Path() / "Schriftarten \xC3\xA9\xE2\x82\xAC";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(BoxFontFile("TarnwickBox-Italic.ttf"), folder / "Kursiv.ttf");
    MFont font;
    font.OpenFile(FileDescriptor(folder / "Kursiv.ttf"));
    EXPECT_TRUE(font.IsItalic());
    EXPECT_EQ(font.GetPath().ToUTF8(), (folder / "Kursiv.ttf").string());
}

TEST(MFont, SizesArePointsOrNegatedPixels)
{
    struct Case {
        double size, width;
        int ascender, descent, lineHeight, advanceA;
    };
    const Case cases[] = {
        {12, 0, 10, 3, 13, 6}, // 12 points are 12 pixels at 72 dpi
        {-12, 0, 10, 3, 13, 6}, // pixel sizes, width 0 as the height
        {10, 20, 8, 2, 10, 10}, // twice as wide
        {-10, -20, 8, 2, 10, 10}, {20, 0, 16, 4, 20, 10},
        {10.9, 0, 9, 3, 12, 5}, // 697/64 points: trunc(10.9 * 64)
        {10, -20, 16, 4, 20, 10}, // pixel mode: the positive size counts as 0, the width's size
    };
    for (const Case& c : cases) {
        MFont font;
        OpenBoxFont(font, 10);
        font.SetSize(c.size, c.width);
        EXPECT_EQ(font.GetAscender(), c.ascender) << c.size << "," << c.width;
        EXPECT_EQ(font.GetDescent(), c.descent) << c.size << "," << c.width;
        EXPECT_EQ(font.GetLineHeight(), c.lineHeight) << c.size << "," << c.width;
        EXPECT_EQ(font.GetGlyph(u'a')->GetAdvance(), c.advanceA) << c.size << "," << c.width;
        // The requested size and width are read back as given, not as they were applied.
        EXPECT_EQ(font.GetSize(), c.size);
        EXPECT_EQ(font.GetWidth(), c.width);
    }
}

TEST(MFont, RefusedSizeKeepsTheMetricsAndEmptiesTheCache)
{
    MFont font;
    OpenBoxFont(font, 10);
    // Too large, too large negative and NaN must all be refused.
    for (const double size : {1e12, -1e12, std::nan("")}) {
        // Taken before the refusal, to see what the refused SetSize did to the cache.
        MFontGlyph* glyph = font.GetGlyph(u'a');
        try {
            font.SetSize(size, 0);
            ADD_FAILURE() << "size " << size << " accepted";
        } catch (const MException& e) {
            EXPECT_EQ(Message(e), "Unable to accept required font size.");
            EXPECT_EQ(e.GetCode(), 0u);
        }
        EXPECT_FALSE(glyph->rendered) << "the cache is cleared before the size is tried";
        // The 10-pixel metrics and the size -10 set by OpenBoxFont remain.
        EXPECT_EQ(font.GetLineHeight(), 10);
        EXPECT_EQ(font.GetSize(), -10);
    }
    MFont closed;
    // Setting a size needs an open face.
    EXPECT_THROW(closed.SetSize(10, 0), MException);
}

// Bold is a horizontal stretch by a quarter, italic a shear of a quarter of
// the height: at 20 pixels a box letter is 6 wide, 14 high and advances 10.
TEST(MFont, SetStyleEmulatesOnlyWhatTheFaceLacks)
{
    const std::string boldItalicFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf";
    struct Case {
        std::string file;
        bool bold, italic;
        // Italic is 1, bold is 2, both are 3.
        int flags; // style bits afterwards
        bool stretched, sheared;
    };
    const Case cases[] = {
        {BoxFontFile("TarnwickBox-Regular.ttf"), true, true, 3, true, true},
        {BoxFontFile("TarnwickBox-Regular.ttf"), true, false, 2, true, false},
        {BoxFontFile("TarnwickBox-Regular.ttf"), false, true, 1, false, true},
        {BoxFontFile("TarnwickBox-Regular.ttf"), false, false, 0, false, false},
        {BoxFontFile("TarnwickBox-Bold.ttf"), true, true, 3, false, true},
        {BoxFontFile("TarnwickBox-Bold.ttf"), false, false, 2, false, false}, // bits are never cleared
        {BoxFontFile("TarnwickBox-Italic.ttf"), true, true, 3, true, false},
        {boldItalicFile, true, true, 3, false, false},
    };
    for (const Case& c : cases) {
        MFont plain, styled;
        // The plain font is the unstyled reference at the same size.
        plain.OpenFile(FileDescriptor(c.file));
        plain.SetSize(-20, 0);
        styled.OpenFile(FileDescriptor(c.file));
        // SetStyle comes before SetSize, the order the other tests use.
        styled.SetStyle(c.bold, c.italic);
        styled.SetSize(-20, 0);
        const std::string what = c.file + " " + std::to_string(c.bold) + std::to_string(c.italic);
        EXPECT_EQ(styled.GetStyleFlags(), c.flags) << what;
        const MFontGlyph* p = plain.GetGlyph(u'H');
        const MFontGlyph* s = styled.GetGlyph(u'H');
        ASSERT_TRUE(p->mask && s->mask) << what;
        EXPECT_EQ(s->GetAdvance(), c.stretched ? int(std::ceil(p->GetAdvance() * 1.25)) : p->GetAdvance())
            << what;
        const int stretchedWidth
            = c.stretched ? int(std::lround(p->mask->GetWidth() * 1.25)) : p->mask->GetWidth();
        const int shear = c.sheared ? int(std::lround(p->mask->GetHeight() * 0.25)) : 0;
        // Within 1 pixel, allowing for rounding of the stretch and shear.
        EXPECT_NEAR(s->mask->GetWidth(), stretchedWidth + shear, 1) << what;
        EXPECT_EQ(s->mask->GetHeight(), p->mask->GetHeight()) << what;
    }
}

TEST(MFont, GlyphRecordsOfTheBoxFont)
{
    MFont font;
    OpenBoxFont(font, 10);
    struct Case {
        char16_t ch;
        int advance, left, top, width, height;
    };
    // Box glyphs at 10 pixels: top is measured down from the ascender line, so the space's top is
    // the ascender 8.
    const Case cases[] = {
        {u'a', 5, 1, 1, 3, 7},
        {u'i', 3, 1, 1, 1, 7},
        {u'W', 9, 1, 1, 7, 7},
        {u' ', 5, 0, 8, 0, 0}, // a space advances and has no pixels
    };
    for (const Case& c : cases) {
        const MFontGlyph* g = font.GetGlyph(c.ch);
        EXPECT_TRUE(g->rendered);
        EXPECT_EQ(g->GetAdvance(), c.advance) << char(c.ch);
        EXPECT_EQ(g->GetVerticalAdvance(), 0) << char(c.ch);
        EXPECT_EQ(g->left, c.left) << char(c.ch);
        EXPECT_EQ(g->top, c.top) << char(c.ch);
        EXPECT_EQ(g->mask ? g->mask->GetWidth() : 0, c.width) << char(c.ch);
        EXPECT_EQ(g->mask ? g->mask->GetHeight() : 0, c.height) << char(c.ch);
        if (g->mask) {
            // Box glyphs are solid, so the first mask pixel has full coverage 255.
            EXPECT_EQ(g->mask->GetAt(0, 0), 255);
            ASSERT_NE(g->mask->GetRowSpans(), nullptr);
            // One row span per mask row.
            EXPECT_EQ(g->mask->GetRowSpans()->GetCount(), c.height);
        }
    }
}

TEST(MFont, CodesFrom256GoToTheHash)
{
    MFont font;
    OpenBoxFont(font, 10);
    // Codes below 256 and codes from 256 up are kept apart; 0xFF must also return the same record
    // twice.
    MFontGlyph* zero = font.GetGlyph(MChar(0));
    MFontGlyph* code256 = font.GetGlyph(MChar(0x100));
    MFontGlyph* code320 = font.GetGlyph(MChar(0x140)); // the same bucket as 256
    EXPECT_NE(code256, zero);
    EXPECT_NE(code256, code320);
    EXPECT_EQ(font.GetGlyph(MChar(0x100)), code256) << "rendered once, then found";
    EXPECT_EQ(font.GetGlyph(MChar(0xFF)), font.GetGlyph(MChar(0xFF)));
    // A box glyph from the hashed range renders like any other, advancing 5.
    EXPECT_EQ(code256->GetAdvance(), 5);
    ASSERT_TRUE(code256->mask);
}

TEST(MFontGlyphHash, KeepsEachBucketSortedAndOwnsItsRecords)
{
    MFontGlyphHash hash;
    // Inserted out of order, and with several codes that share buckets, so Find must search within
    // a bucket.
    const uint32_t codes[] = {0x1C0, 0x100, 0x4000, 0x140, 0x180, 0x101, 0xFFC0};
    std::vector<MFontGlyph*> glyphs;
    for (uint32_t code : codes) {
        glyphs.push_back(new MFontGlyph);
        hash.Insert(code, glyphs.back());
    }
    // The count includes each insert.
    EXPECT_EQ(hash.GetInsertCount(), 7);
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(hash.Find(codes[i]), glyphs[i]) << std::hex << codes[i];
    // 0x200 is absent; 0x40 lies below 256.
    EXPECT_EQ(hash.Find(0x200), nullptr);
    EXPECT_EQ(hash.Find(0x40), nullptr);
    hash.Clear(); // deletes the records: the leak checker sees none left
    EXPECT_EQ(hash.GetInsertCount(), 0);
    EXPECT_EQ(hash.Find(0x100), nullptr);
}

TEST(MFont, UpperCaseLooksUpTheCapital)
{
    MFont font;
    OpenBoxFont(font, 10);
    font.SetUpperCase(true);
    // With upper case on, 'a' returns the very record of 'A'.
    EXPECT_EQ(font.GetGlyph(u'a'), font.GetGlyph(u'A'));
    // 'I' advances 5 where 'i' advances 3.
    EXPECT_EQ(font.GetGlyph(u'i')->GetAdvance(), 5) << "i is drawn as I";
    // A digit has no capital and keeps its own record.
    EXPECT_NE(font.GetGlyph(u'1'), font.GetGlyph(u'A'));
    font.SetUpperCase(false);
    EXPECT_EQ(font.GetGlyph(u'i')->GetAdvance(), 3);
}

TEST(MFont, SpacingShiftAndVerticalSpaceMoveGlyphs)
{
    struct Case {
        float spacing;
        int shift, space;
        int advance, top, lineHeight;
    };
    // The advance is ceil(5 + spacing): 0.25 gives ceil(5.25) = 6 and -1 gives 4. The shift
    // subtracts from top (1 - 3 = -2). The vertical space adds space / 2 to top and all of it to
    // the line height (10 + 5 = 15).
    const Case cases[] = {
        {0.5f, 0, 0, 6, 1, 10}, // ceil(5 + 0.5)
        {-0.5f, 0, 0, 5, 1, 10}, // ceil(4.5)
        {0.25f, 0, 0, 6, 1, 10}, {-1.0f, 0, 0, 4, 1, 10},
        {0, 3, 0, 5, -2, 10}, // a positive shift raises the glyphs
        {0, 0, 5, 5, 3, 15}, // half of the space above the glyphs
        {0, 0, -5, 5, -1, 5}, // -5 / 2 truncates to -2
    };
    for (const Case& c : cases) {
        MFont font;
        OpenBoxFont(font, 10);
        font.SetCharSpacing(c.spacing);
        font.SetVerticalShift(c.shift);
        font.SetVerticalSpace(c.space);
        const MFontGlyph* g = font.GetGlyph(u'a');
        EXPECT_EQ(g->GetAdvance(), c.advance) << c.spacing;
        EXPECT_EQ(g->top, c.top) << c.shift << " " << c.space;
        EXPECT_EQ(font.GetLineHeight(), c.lineHeight) << c.space;
    }
}

TEST(MFont, MemoryFontsKeepTheirOwnCopy)
{
    MFont fromMemory, fromStream;
    {
        std::string bytes = test::ReadFile(BoxFontFile("TarnwickBox-Bold.ttf"));
        fromMemory.OpenMemory(bytes.data(), int32_t(bytes.size()));
        // Zeroes the buffer handed to OpenMemory, so later glyphs prove the font kept its own
        // copy.
        bytes.assign(bytes.size(), '\0');
        MMemoryStream stream;
        stream.Write(bytes.data(), 1); // replaced below
        const std::string again = test::ReadFile(BoxFontFile("TarnwickBox-Italic.ttf"));
        MMemoryStream source;
        source.Write(again.data(), int32_t(again.size()));
        // The source stream is destroyed at the end of this block, before any glyph is read from
        // it.
        fromStream.OpenMemoryStream(source);
    } // the source bytes are gone; the glyphs are loaded only now
    fromMemory.SetSize(-10, 0);
    fromStream.SetSize(-10, 0);
    EXPECT_TRUE(fromMemory.IsBold());
    EXPECT_TRUE(fromStream.IsItalic());
    EXPECT_EQ(fromMemory.GetFamily().ToUTF8(), "Tarnwick Box");
    // A font from memory has no path.
    EXPECT_TRUE(fromMemory.GetPath().IsEmpty());
    // 'W' advances 9 at 10 pixels, which needs the real font bytes.
    EXPECT_EQ(fromMemory.GetGlyph(u'W')->GetAdvance(), 9);
    EXPECT_EQ(fromStream.GetGlyph(u'W')->GetAdvance(), 9);
}

TEST(MFont, CloseKeepsTheDescriptor)
{
    MFont font;
    OpenBoxFont(font, 10, "TarnwickBox-Bold.ttf");
    font.GetGlyph(u'a');
    font.Close();
    EXPECT_FALSE(font.IsOpen());
    EXPECT_EQ(font.GetFamily().ToUTF8(), "Tarnwick Box");
    EXPECT_TRUE(font.IsBold());
    EXPECT_FALSE(font.GetPath().IsEmpty());
    // The font is passed as its own descriptor: Close kept the path, so this reopens the same
    // file.
    font.OpenFile(font); // reopens its own file
    EXPECT_TRUE(font.IsOpen());
}

namespace {

// Every record of a text's glyphs, coverage bytes included.
std::vector<int> GlyphRecords(MFont& font, const char16_t* text)
{
    // The line metrics come first, then each glyph's advance, left and top, then every coverage
    // byte row by row. Equal vectors therefore mean identical rendering.
    std::vector<int> records {font.GetAscender(), font.GetDescent(), font.GetLineHeight()};
    for (const char16_t* c = text; *c != 0; ++c) {
        const MFontGlyph* g = font.GetGlyph(*c);
        records.insert(records.end(), {g->GetAdvance(), g->left, g->top});
        if (g->mask)
            for (int y = 0; y < g->mask->GetHeight(); ++y)
                for (int x = 0; x < g->mask->GetWidth(); ++x)
                    records.push_back(g->mask->GetAt(x, y));
    }
    return records;
}

} // namespace

// Fonts of one file share its face: each keeps its own size and emulated
// style however their uses interleave, and outlives the others' release.
TEST(MFont, FontsOfOneFileKeepTheirOwnSizeAndStyle)
{
    const MFontDescriptor file
        = FileDescriptor("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    struct Setting {
        double size;
        bool bold, italic;
    };
    const Setting settings[]
        = {{-11, false, false}, {17, false, false}, {-13, true, true}, {-11, false, true}};
    // The last code is above 255, so the hashed glyph path is compared too.
    constexpr const char16_t* text = u"Hamburgefontsiv W\u0141";
    std::vector<std::vector<int>> alone;
    for (const Setting& s : settings) {
        MFont font;
        font.OpenFile(file);
        font.SetStyle(s.bold, s.italic);
        font.SetSize(s.size, 0);
        alone.push_back(GlyphRecords(font, text));
    }
    std::vector<std::unique_ptr<MFont>> fonts;
    for (const Setting& s : settings) {
        fonts.push_back(std::make_unique<MFont>());
        fonts.back()->OpenFile(file);
        fonts.back()->SetStyle(s.bold, s.italic);
    }
    for (size_t i = 0; i < fonts.size(); ++i)
        fonts[i]->SetSize(settings[i].size, 0);
    // Iterates from the last font, so the first font is read after the others' sizes were set.
    for (size_t i = fonts.size(); i-- > 0;) // the last size set is not the first font's
        EXPECT_EQ(GlyphRecords(*fonts[i], text), alone[i]) << "font " << i;
    // Releases one font by destruction and another by Close; the remaining two must render
    // unchanged.
    fonts[0].reset();
    fonts[2]->Close();
    for (size_t i : {1, 3}) {
        // Setting the size again discards cached glyphs, so the records come from the shared face
        // afresh.
        fonts[i]->SetSize(settings[i].size, 0); // renders anew
        EXPECT_EQ(GlyphRecords(*fonts[i], text), alone[i]) << "font " << i << " after the others' release";
    }
}

// Fonts still open when the engine goes down are left closed and never
// release their face a second time (the address sanitizer would see it).
TEST(MFontEngine, ModuleShutdownLeavesOpenFontsClosed)
{
    // The engine is up before this test changes anything.
    ASSERT_TRUE(MIsFontEngineInitialized()) << "the test environment's module started it";
    MFont::EnsureSystemFontsScanned();
    EXPECT_GT(MFont::GetSystemFontCount(), 0);
    auto early = std::make_unique<MFont>();
    MFont late;
    OpenBoxFont(*early, 10);
    OpenBoxFont(late, 10);
    std::string bytes = test::ReadFile(BoxFontFile("TarnwickBox-Regular.ttf"));
    MFont memory;
    memory.OpenMemory(bytes.data(), int32_t(bytes.size()));
    late.GetGlyph(u'a');
    {
        // A module created and destroyed here must not stop the engine while another module lives.
        MModule plugin;
    }
    EXPECT_TRUE(MIsFontEngineInitialized()) << "another module's end leaves the engine up";
    // Dropping the environment's module, the last one alive, stops the engine.
    test::fontEngineEnvironment->module.reset(); // the last module's destruction stops it
    EXPECT_FALSE(MIsFontEngineInitialized());
    EXPECT_EQ(MFont::GetSystemFontCount(), 0) << "the system font list is emptied";
    EXPECT_FALSE(late.IsOpen());
    EXPECT_FALSE(memory.IsOpen());
    // Destroyed after shutdown; it must not release its face a second time.
    early.reset();
    late.Close();
    // A closed font still hands out an empty glyph.
    EXPECT_EQ(late.GetGlyph(u'a')->GetAdvance(), 0);
    {
        // A new module restarts the engine, and the box font opens and renders again.
        MModule restarted;
        ASSERT_TRUE(MIsFontEngineInitialized());
        OpenBoxFont(late, 10);
        EXPECT_EQ(late.GetGlyph(u'a')->GetAdvance(), 5);
    }
    // The restarted module's end closes the font again.
    EXPECT_FALSE(late.IsOpen());
    test::fontEngineEnvironment->module = std::make_unique<MModule>(); // for the tests that follow
}

// Each restart of the engine scans the system fonts again.
TEST(MFontEngine, RestartedEngineFindsTheSystemFonts)
{
    // Pass 0 uses the running engine; passes 1 and 2 restart it first.
    for (int restarts = 0; restarts <= 2; ++restarts) {
        if (restarts > 0) {
            test::fontEngineEnvironment->module.reset();
            test::fontEngineEnvironment->module = std::make_unique<MModule>();
        }
        MFont::EnsureSystemFontsScanned();
        EXPECT_GT(MFont::GetSystemFontCount(), 0) << "after " << restarts << " restarts";
        MFont font;
        // Looks the family up in the scanned list, so an empty list after a restart would leave
        // the font closed.
        font.OpenSystemFont("Liberation Sans", false, false, true);
        EXPECT_TRUE(font.IsOpen()) << "after " << restarts << " restarts";
    }
}

// Fonts opened, drawn and closed on several threads at once, while the system
// fonts are looked up, share the engine safely (the sanitizers watch).
TEST(MFontEngine, FontsOnSeveralThreadsShareTheEngine)
{
    test::Watchdog watchdog("fonts on four threads");
    const std::string bytes = test::ReadFile(BoxFontFile("TarnwickBox-Regular.ttf"));
    std::vector<std::thread> threads;
    std::atomic<int> glyphs {0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                MFont font;
                if (t % 2 == 0)
                    OpenBoxFont(font, 10 + i % 3);
                else
                    font.OpenMemory(bytes.data(), int32_t(bytes.size()));
                font.SetSize(-12, 0);
                if (font.GetGlyph(u'a')->GetAdvance() > 0)
                    ++glyphs;
                MFont system;
                system.OpenSystemFont("Liberation Sans", i % 2 == 0, false, true);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Four threads of 25 fonts each: every one of the 100 fonts must have rendered 'a'.
    EXPECT_EQ(glyphs.load(), 100);
}

// Hinted advances follow the design advances that fontTools reads from the
// files, at every size the styles use. The auto-hinter fits stems to the
// pixel grid and may move a glyph's advance by more than one pixel ('m' of
// Liberation Sans at 9 pixels: 7.5 designed, 9 hinted), so a single glyph may
// be off by two and the average stays within half a pixel.
TEST(MFont, HintedAdvancesFollowTheDesignAdvances)
{
    for (const char* file : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf"}) {
        // The script prints units per em, then pairs of code and design advance.
        std::istringstream lines(test::RunPythonScript("graphics/font/font_advances.py", {file}));
        double unitsPerEm = 0;
        lines >> unitsPerEm;
        std::vector<std::pair<int, int>> advances;
        for (int code, advance; lines >> code >> advance;)
            advances.emplace_back(code, advance);
        ASSERT_GT(advances.size(), 90u) << file;
        for (const int pixels : {9, 12, 17, 24}) {
            MFont font;
            font.OpenFile(FileDescriptor(file));
            font.SetSize(-pixels, 0);
            double deviation = 0;
            for (const auto& [code, advance] : advances) {
                // For example, an advance of 1024 units in a 2048-unit em at 12 pixels expects
                // 6.0.
                const double expected = advance * pixels / unitsPerEm;
                const int hinted = font.GetGlyph(MChar(code))->GetAdvance();
                EXPECT_NEAR(hinted, expected, 2.0) << file << " " << pixels << "px code " << code;
                deviation += std::fabs(hinted - expected);
            }
            // The mean absolute deviation across all codes must stay below half a pixel.
            EXPECT_LT(deviation / double(advances.size()), 0.5) << file << " " << pixels << "px";
        }
    }
}
