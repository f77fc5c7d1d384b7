#pragma once

// The one font engine of the process. The application module starts it when
// it is created and shuts it down when it is destroyed; every face is opened
// through it.
void MInitFontEngine();
// Empties the system font list and releases the engine with every face still
// open; fonts still open are left closed (they never release their face again).
void MDoneFontEngine();
bool MIsFontEngineInitialized();

// For the font classes: the engine handle (null while the engine is down) and
// the register of fonts with an open face.
struct FT_LibraryRec_;
class MFont;
class MLock;
// Guards the engine's globals: the handle and every call on it (opening and
// releasing faces), the register of open fonts and the system font list.
// Fonts may be used from any thread; each face is used by its own font only.
MLock& MFontEngineLock();
FT_LibraryRec_* MGetFontLibrary();
void MRegisterOpenFont(MFont* font);
void MUnregisterOpenFont(MFont* font);
