/*
 * Builds each shared error as a translated MException and throws it; the file-contents error
 * translates its prefix and the reason separately before joining them.
 */
#include "foundation/core/MStandardErrors.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

void MThrowIndexOutOfRange() { throw MException(TranslateText("Index out of range."), MErrorGeneral); }

void MThrowOutOfMemory() { throw MException(TranslateText("Out of memory."), MErrorGeneral); }

void MThrowInvalidFileContents(const char* reason)
{
    throw MException(TranslateText("Invalid file contents. ") + TranslateText(MString(reason)), MErrorStream);
}
