// Entry point of the installer.
#include "foundation/app/MMain.h"

int main(int argc, char** argv) { return MMain(argc, argv); }
