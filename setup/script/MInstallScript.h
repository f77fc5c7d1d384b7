#pragma once

#include "foundation/text/MString.h"

class MXMLItem;

// Typed reading and writing of the install script's attributes. Every
// attribute the installer reads is listed once with its default; an attribute
// without a default is required, and reading it when it is missing throws
// "Could not find required attribute ({0}).". Flags are integers read as
// "nonzero is true" and written as "0" or "1".
namespace MInstallScript {

MString GetText(MXMLItem& element, const char* attribute);
int GetInteger(MXMLItem& element, const char* attribute);
bool GetFlag(MXMLItem& element, const char* attribute);
void SetFlag(MXMLItem& element, const char* attribute, bool value);

} // namespace MInstallScript
