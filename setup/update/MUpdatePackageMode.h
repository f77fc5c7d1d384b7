#pragma once

#include "foundation/text/MString.h"

class MSetupDialogs;
class MStream;
class MXMLItem;

// The update program's mode (its install script carries "updateinformation"):
// finds the product's installation (or lets the user pick a folder holding
// "setup.state"), makes it current, runs the update manager for the package
// in data, then puts the bare installer in place of its "setup.exe" (a
// failure of that copy stays silent). Throws "Update installation has been
// cancelled." when the user gives up choosing.
void MInstallUpdateInformation(MXMLItem& script, MStream& data, const MString& programPath,
                               MSetupDialogs& dialogs);
