#pragma once

#include "foundation/text/MString.h"

// Every user-visible text and every exception message passes through here:
// the loaded dictionary's translation for the context, or the text unchanged.
MString TranslateText(const MString& text, const MString& context = MString());
