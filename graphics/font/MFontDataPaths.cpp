/*
 * Builds the paths of the font folder and the font cache file in the system data folders, creating
 * the folders on the way.
 */
#include "graphics/font/MFontDataPaths.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"

namespace MFontDataPaths {

MString GlobalFontsFolder()
{
    const MString path = MFile::MakeAbsolutePath(MFile::JoinPath(MFile::GetSystemPath(0), "Fonts"));
    MFile::CreatePath(path);
    return path;
}

MString SystemFontCacheFile()
{
    const MString userFolder = MFile::MakeAbsolutePath(MFile::GetSystemPath(1));
    MFile::CreatePath(userFolder);
    const MString path = MFile::JoinPath(userFolder, "SystemFonts.cache");
    if (MFile::Exists(path))
        return path;
    // A failed copy is ignored: the per-user path is returned either way, whether or not a file
    // exists there yet.
    try {
        const MString global = MFile::JoinPath(MFile::GetSystemPath(0), "SystemFonts.cache");
        if (MFile::IsFile(global))
            MFile::CopyFile(global, path);
    } catch (const MException&) {
        // No global copy to start from.
    }
    return path;
}

} // namespace MFontDataPaths
