// Entry point of the installer.
#include "foundation/app/MMain.h"
#include "platform/window/WindowSystem.h"
#include "setup/modes/MSetupRun.h"
#include "setup/update/MWebServer.h"

int main(int argc, char** argv)
{
    // The maker's key of update signatures that this program trusts: a build
    // setting of the program, empty when it was built without one.
    MWebServer::SetUpdatePublicKey(TARNWICK_UPDATE_PUBLIC_KEY);
    // The window system starts first: one that cannot (no display to open)
    // has said why on standard error, and the run has failed.
    if (!platform::window::IsGuiThread())
        return MSetupExitFailed;
    return MMain(argc, argv);
}
