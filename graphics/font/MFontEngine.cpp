#include "graphics/font/MFontEngine.h"

#include "foundation/app/MModule.h"
#include "foundation/containers/MList.h"
#include "foundation/system/MSynchronizer.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MSystemFontList.h"
#include "platform/FileSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

FT_Library library = nullptr;
bool initialized = false;

// Fonts with an open face, so the shutdown can forget their faces: the
// engine releases them all at once.
MList<MFont*>& OpenFonts()
{
    static MList<MFont*> fonts;
    return fonts;
}

// Keyed by the path as the engine reads it: paths differing only in case or
// accents name different files.
struct SharedFace {
    std::string path;
    FT_Face face;
    int32_t users;
};

std::vector<SharedFace>& SharedFaces()
{
    static std::vector<SharedFace> faces;
    return faces;
}

// A font file is read from its bytes in memory (mapped, as the engine maps
// files itself, or read where the file system cannot map); the engine
// releases them with the face (or a failed open).
void CloseFontFile(FT_Stream stream)
{
    delete static_cast<platform::RegularFileBytes*>(stream->descriptor.pointer);
    delete stream;
}

// The application module starts and stops the engine.
const bool registeredWithModule = (MRegisterModuleEngine(MInitFontEngine, MDoneFontEngine), true);

} // namespace

MLock& MFontEngineLock()
{
    static MLock lock;
    return lock;
}

void MInitFontEngine()
{
    MLocker locker(&MFontEngineLock());
    if (initialized)
        return;
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return;
    }
    initialized = true;
}

void MDoneFontEngine()
{
    MLocker locker(&MFontEngineLock());
    if (!initialized)
        return;
    initialized = false;
    MGetSystemFontList().Clear();
    MList<MFont*>& fonts = OpenFonts();
    while (!fonts.IsEmpty())
        fonts.GetLastItem()->ForgetFace(); // unregisters itself
    fonts.FreeStorage();
    SharedFaces().clear(); // the engine releases the faces
    FT_Done_FreeType(library);
    library = nullptr;
}

bool MIsFontEngineInitialized()
{
    MLocker locker(&MFontEngineLock());
    return initialized;
}

FT_LibraryRec_* MGetFontLibrary() { return library; }

void MRegisterOpenFont(MFont* font)
{
    MLocker locker(&MFontEngineLock());
    OpenFonts().Add(font);
}

void MUnregisterOpenFont(MFont* font)
{
    MLocker locker(&MFontEngineLock());
    MList<MFont*>& fonts = OpenFonts();
    const int32_t i = fonts.IndexOf(font);
    if (i >= 0)
        fonts.RemoveAt(i);
}

int MOpenFontFile(const MString& path, FT_FaceRec_** face)
{
    if (!library)
        return FT_Err_Invalid_Library_Handle;
    // Memory that runs out for one file skips that file, as the engine's own
    // allocations do; the scan goes on with the next.
    std::unique_ptr<platform::RegularFileBytes> bytes;
    FT_StreamRec* stream = nullptr;
    try {
        bytes = std::make_unique<platform::RegularFileBytes>(path.ToUTF8());
        if (bytes->IsEmpty())
            return FT_Err_Cannot_Open_Resource;
        stream = new FT_StreamRec {};
    } catch (const std::bad_alloc&) {
        return FT_Err_Out_Of_Memory;
    }
    stream->base = const_cast<unsigned char*>(bytes->Data());
    stream->size = static_cast<unsigned long>(bytes->Size());
    stream->descriptor.pointer = bytes.release();
    stream->close = CloseFontFile;
    FT_Open_Args args {};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    const FT_Error error = FT_Open_Face(library, &args, 0, face);
    // Opened by its path, the engine would go on to look for a resource fork
    // in other files named after it (never here: one of them could be a FIFO)
    // and, finding none, call the file unknown; so is a file it read past.
    return error == FT_Err_Invalid_Stream_Operation ? FT_Err_Unknown_File_Format : error;
}

int MAcquireFileFace(const MString& path, FT_FaceRec_** face)
{
    MLocker locker(&MFontEngineLock());
    const std::string file = path.ToUTF8();
    std::vector<SharedFace>& faces = SharedFaces();
    for (SharedFace& shared : faces) {
        if (shared.path == file) {
            ++shared.users;
            *face = shared.face;
            return 0;
        }
    }
    FT_Face opened = nullptr;
    const int error = MOpenFontFile(path, &opened);
    if (error != 0)
        return error;
    faces.push_back({file, opened, 1});
    *face = opened;
    return 0;
}

void MReleaseFace(FT_FaceRec_* face)
{
    MLocker locker(&MFontEngineLock());
    std::vector<SharedFace>& faces = SharedFaces();
    for (auto i = faces.begin(); i != faces.end(); ++i) {
        if (i->face == face) {
            if (--i->users > 0)
                return;
            faces.erase(i);
            break;
        }
    }
    FT_Done_Face(face);
}
