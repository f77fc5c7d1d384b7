#pragma once

#include "foundation/text/MString.h"

class MTranslationDictionary;

// Every user-visible text and every exception message passes through here:
// the loaded dictionary's translation for the context, or the text unchanged.
MString TranslateText(const MString& text, const MString& context = MString());

// Installs the dictionary that TranslateText uses and takes ownership of it;
// null (or a later call) deletes the one installed before. Dictionaries are
// installed at start-up and removed at the end, while no other thread translates.
void MSetTranslationDictionary(MTranslationDictionary* dictionary);
MTranslationDictionary* MGetTranslationDictionary();
