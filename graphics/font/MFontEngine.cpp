#include "graphics/font/MFontEngine.h"

#include "foundation/containers/MList.h"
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

} // namespace

void MInitFontEngine()
{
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

bool MIsFontEngineInitialized() { return initialized; }

FT_LibraryRec_* MGetFontLibrary() { return library; }

void MRegisterOpenFont(MFont* font) { OpenFonts().Add(font); }

void MUnregisterOpenFont(MFont* font)
{
    MList<MFont*>& fonts = OpenFonts();
    const int32_t i = fonts.IndexOf(font);
    if (i >= 0)
        fonts.RemoveAt(i);
}
