// Entry point of the installer.
#include "foundation/app/MMain.h"
#include "setup/update/MWebServer.h"

int main(int argc, char** argv)
{
    // The maker's key of update signatures that this program trusts: a build
    // setting of the program, empty when it was built without one.
    MWebServer::SetUpdatePublicKey(TARNWICK_UPDATE_PUBLIC_KEY);
    return MMain(argc, argv);
}
