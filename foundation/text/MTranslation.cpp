#include "foundation/text/MTranslation.h"

MString TranslateText(const MString& text, const MString&) { return text; }
