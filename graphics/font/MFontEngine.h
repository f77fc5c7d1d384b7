#pragma once

// The one font engine of the process. The application module starts it when
// it is created and shuts it down when it is destroyed; every face is opened
// through it.
void MInitFontEngine();
// Empties the system font list and releases the engine with every face still
// open; fonts still open are left closed (they never release their face again).
void MDoneFontEngine();
bool MIsFontEngineInitialized();

// For the font classes: the engine handle (null while the engine is down), the
// register of fonts with an open face and the faces they share.
struct FT_FaceRec_;
struct FT_LibraryRec_;
class MFont;
class MLock;
class MString;
// Guards the engine's globals: the handle and every call on it (opening,
// using and releasing faces), the register of open fonts, the shared faces
// and the system font list. Fonts may be used from any thread.
MLock& MFontEngineLock();
FT_LibraryRec_* MGetFontLibrary();
void MRegisterOpenFont(MFont* font);
void MUnregisterOpenFont(MFont* font);
// Opens face 0 of a font file, only where it is a regular file: a FIFO, a
// device or a socket named like a font is passed over, and no open blocks.
// The file is mapped, or read where its file system cannot map it. Returns
// the engine's error code (0 when *face is set). Under the engine lock.
int MOpenFontFile(const MString& path, FT_FaceRec_** face);
// One face per font file, shared by every font that has the file open: each
// font sets its own size and transform before it uses the face. Returns the
// engine's error code (0 when *face is set).
int MAcquireFileFace(const MString& path, FT_FaceRec_** face);
// One user less: a file's face is released with its last user, any other
// face (opened from memory) at once.
void MReleaseFace(FT_FaceRec_* face);
