#include "graphics/font/MFontEngine.h"

#include "foundation/app/MModule.h"
#include "foundation/containers/MList.h"
#include "foundation/system/MSynchronizer.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MSystemFontList.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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
