#pragma once

#include "ui/value/MContent.h"

// How the installer's windows show a text.
namespace MSetupContent {

// A label's, caption's or button's text flags: one line, centred.
constexpr int32_t SingleLineCentred = 0x18;

inline MContent Line(const MString& text) { return MContent(text, SingleLineCentred); }
// A message box's text: left-aligned lines, wrapped to the box's width.
inline MContent BoxText(const MString& text) { return MContent(text, 0); }

} // namespace MSetupContent
