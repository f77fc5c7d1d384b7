/*
 * Tests MFile::GetIcon and MLoadThemeIcon against folders built in a temporary directory. A
 * directory gets the .directoryicon PNG of its own folder or of its nearest parent, and a file
 * never does. Without such an icon the theme folder supplies one, chosen by size and by folder or
 * file type. The target bitmap is first filled as a 5 by 5 image in an odd colour, so a size of 3
 * by 2 proves a directory icon was loaded, and unchanged pixels prove nothing was.
 */
#include "graphics/bitmap/MFileIcon.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/graphics/bitmap/ImageTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using test::PixelsOf;

namespace {

// Turns a filesystem path into the MString that the icon calls take, through UTF-8.
MString PathText(const std::filesystem::path& path) { return MString::FromUTF8(path.string()); }

// A small image with a colour that says where it came from.
void SaveIcon(const std::filesystem::path& path, MColor color)
{
    // 3 by 2 differs from the 5 by 5 untouched bitmap, so the size alone shows which one is held.
    MBitmap icon(3, 2);
    icon.Fill(color);
    icon.SavePNG(PathText(path));
}

const MColor marker(200, 10, 20, 255);
// A colour no saved icon uses, so leftover pixels are recognisable.
const MColor untouched(1, 2, 3, 4);

// A bitmap whose pixels show that no icon was loaded.
void MakeUntouched(MBitmap& bitmap)
{
    bitmap.SetSize(5, 5);
    bitmap.Fill(untouched);
}

// 25 entries, one for each pixel of the 5 by 5 untouched bitmap.
std::vector<test::Rgba> UntouchedPixels() { return std::vector<test::Rgba>(25, {untouched}); }

} // namespace

TEST(MFileIcon, DirectoryIconOfTheFolderOrOfAParent)
{
    test::TempDir root;
    const auto top = root.Path() / "top";
    std::filesystem::create_directories(top / "middle" / "deep");
    SaveIcon(top / ".directoryicon", marker);
    SaveIcon(top / "middle" / ".directoryicon", MColor(0, 0, 255, 255));

    MBitmap bitmap;
    MakeUntouched(bitmap);
    MFile::GetIcon(bitmap, 16, PathText(top));
    // A size of 3 by 2 shows the directory icon replaced the 5 by 5 bitmap.
    EXPECT_EQ(bitmap.GetSize(), MPoint(3, 2));
    EXPECT_EQ(bitmap.GetPixel(0, 0), marker) << "the folder's own icon";

    // deep has no icon of its own, and middle's blue icon is nearer than top's marker.
    MFile::GetIcon(bitmap, 16, PathText(top / "middle" / "deep"));
    EXPECT_EQ(bitmap.GetPixel(0, 0), MColor(0, 0, 255, 255)) << "the nearest parent's icon";

    // A file never gets a directory icon, even beside one.
    std::ofstream(top / "note.txt") << "x";
    MakeUntouched(bitmap);
    MFile::GetIcon(bitmap, 16, PathText(top / "note.txt"));
    // The size differs from 3 by 2 either way, whether a theme icon was loaded or the bitmap was
    // left untouched.
    EXPECT_NE(bitmap.GetSize(), MPoint(3, 2));

    // A broken directory icon is loaded "whatever it gives": the reader's error.
    std::ofstream(top / "middle" / ".directoryicon", std::ios::trunc) << "not an image";
    // Overwriting middle's icon with text makes the PNG reader fail, and its MException propagates
    // out of GetIcon.
    EXPECT_THROW(MFile::GetIcon(bitmap, 16, PathText(top / "middle")), MException);
}

TEST(MFileIcon, ThemeIconsWithoutADirectoryIcon)
{
    test::TempDir root;
    std::filesystem::create_directories(root.Path() / "plain");
    std::ofstream(root.Path() / "plain" / "file.txt") << "x";
    // The cases below expect sizes up to 24 to use the 16x16 icons and 25 to use the 32x32 ones; a
    // folder takes places/folder.png and a text file takes mimetypes/text-x-generic.png.
    const MString theme = MIconThemeFolder;
    struct Case {
        std::filesystem::path path;
        int32_t size;
        const char* themeFile;
    };
    const Case cases[] = {
        {root.Path() / "plain", 16, "/16x16/places/folder.png"},
        {root.Path() / "plain", 24, "/16x16/places/folder.png"},
        {root.Path() / "plain", 25, "/32x32/places/folder.png"},
        {root.Path() / "plain" / "file.txt", 32, "/32x32/mimetypes/text-x-generic.png"},
        {root.Path() / "plain" / "file.txt", 16, "/16x16/mimetypes/text-x-generic.png"},
    };
    for (const Case& c : cases) {
        // The test is skipped when the installed theme lacks the expected icon, rather than
        // failing.
        if (!MFile::IsFile(theme + c.themeFile))
            GTEST_SKIP() << "the icon theme is not installed";
        MBitmap expected;
        expected.LoadPNG(theme + c.themeFile);
        MBitmap bitmap;
        MakeUntouched(bitmap);
        MFile::GetIcon(bitmap, c.size, PathText(c.path));
        EXPECT_EQ(bitmap.GetSize(), expected.GetSize()) << c.path << " at " << c.size;
        EXPECT_EQ(PixelsOf(bitmap), PixelsOf(expected)) << c.path << " at " << c.size;
    }
}

TEST(MFileIcon, NoIconLeavesTheBitmapAsItWas)
{
    test::TempDir root;
    MBitmap bitmap;
    MakeUntouched(bitmap);
    // No theme at all.
    EXPECT_FALSE(MLoadThemeIcon(bitmap, 16, true, PathText(root.Path() / "no-theme")));
    EXPECT_EQ(PixelsOf(bitmap), UntouchedPixels());
    // A theme whose icon cannot be read.
    std::filesystem::create_directories(root.Path() / "broken" / "16x16" / "places");
    std::ofstream(root.Path() / "broken" / "16x16" / "places" / "folder.png") << "junk";
    // The unreadable folder.png makes the call return false without changing the bitmap.
    EXPECT_FALSE(MLoadThemeIcon(bitmap, 16, true, PathText(root.Path() / "broken")));
    EXPECT_EQ(PixelsOf(bitmap), UntouchedPixels());
    // A path that does not exist has no icon.
    MFile::GetIcon(bitmap, 16, PathText(root.Path() / "missing"));
    EXPECT_EQ(PixelsOf(bitmap), UntouchedPixels());
}
