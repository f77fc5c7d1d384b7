#pragma once

#include "foundation/text/MString.h"

// Writes a style file from a style definition (root "mstyle") and a folder of
// item sources, then parses the written style once, so a definition the style
// refuses fails here: the base style's parse, or with `textured` the textured
// style's, which also reads every element (captions, scroll bars, images and
// the check-box masks). Every file of the folder becomes the item named by its
// file name up to the first dot: "*.mask.png" a MASK stream of the image's
// alpha, any other "*.png" a 32-bit TGA with top-left origin, every other file
// its bytes as they are. Items are deflated and listed in the definition's
// "resources" element, whose existing "resource..." elements (with a cursor's
// "hotx", "hoty" and "minalpha") keep their attributes. A "*.vec" file holds
// vector icons (IconRenderer.h): each becomes the MASK items "icon" + size +
// "_" + name for every "IconSize" + size attribute of the definition's root.
// The same inputs give the same bytes.
void WriteStyleFile(const MString& definitionPath, const MString& sourceFolder, const MString& outputPath,
                    bool textured);
