#pragma once

// The scene of the setup windows' golden images, shared by their headless
// rendering and the X11 end-to-end run that compares the screen with them.
#include <string>

namespace test {

// The installation's "setup.state" in the main folder.
inline std::string GoldenSceneState(const std::string& main)
{
    return "<install name=\"Tarnwick Sample\" id=\"tarnwick-sample\" update=\"1\" adminrights=\"0\" "
           "time=\"2026-12-01 12:00:00\" mainpath=\""
        + main + "\"><files name=\"Main\" enabled=\"1\" currentpath=\"" + main + "\"/></install>";
}

// The update index of the update manager's golden: two updates, two packages.
inline std::string GoldenSceneIndex()
{
    return "<index product=\"tarnwick-sample\"><update name=\"Tarnwick Sample 1.1\" time=\"2026-12-10 "
           "12:00:00\" size=\"48213\" "
           "filename=\"a.zip\">The program names its version.</update>"
           "<update name=\"Tarnwick Sample 1.2\" time=\"2026-12-11 09:30:00\" size=\"2150400\" "
           "filename=\"b.zip\">Faster start.\nFewer files.</update>"
           "<update name=\"Extra presets\" package=\"1\" time=\"2026-12-12 08:00:00\" size=\"9000\" "
           "filename=\"c.zip\">Twenty more presets.</update>"
           "<update name=\"Sound library\" package=\"1\" time=\"2026-12-13 08:00:00\" size=\"73400320\" "
           "filename=\"d.zip\">Recorded instruments.</update></index>";
}

} // namespace test
