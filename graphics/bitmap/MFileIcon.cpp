// MFile::GetIcon lives here rather than with the rest of MFile: it reads PNG
// images, and the file service below the graphics library cannot.
#include "graphics/bitmap/MFileIcon.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "graphics/bitmap/MBitmap.h"

namespace {

// The theme's small icons serve sizes up to this; larger ones get 32 pixels.
constexpr int32_t SmallIconLimit = 24;

} // namespace

bool MLoadThemeIcon(MBitmap& bitmap, int32_t size, bool directory, const MString& themeFolder)
{
    const MString file = themeFolder + (size <= SmallIconLimit ? "/16x16/" : "/32x32/")
        + (directory ? "places/folder.png" : "mimetypes/text-x-generic.png");
    if (!MFile::IsFile(file))
        return false;
    // A theme file that cannot be read counts as no icon.
    MBitmap icon;
    try {
        icon.LoadPNG(file);
    } catch (const MException&) {
        return false;
    }
    bitmap.TakeDataOf(icon);
    return true;
}

void MFile::GetIcon(MBitmap& bitmap, int32_t size, const MString& path)
{
    if (DirectoryExists(path) && IsReadyDirectory(path)) {
        // The walk ends after the root, whose directory is "".
        MString p = path;
        while (!p.IsEmpty()) {
            const MString icon = JoinPath(p, ".directoryicon");
            if (Exists(icon)) {
                bitmap.LoadPNG(icon);
                return;
            }
            const MString parent = GetDirectory(p);
            if (parent == p)
                break;
            p = parent;
        }
    }
    if (!Exists(path))
        return;
    MLoadThemeIcon(bitmap, size, DirectoryExists(path), MIconThemeFolder);
}
