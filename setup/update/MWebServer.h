#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// The maker's web server: its host (a build setting that the environment
// variable TARNWICK_WEB_SERVER overrides, so tests reach a local server),
// its address as users see it, and the download caps.
namespace MWebServer {

// "host" or "host:port".
MString GetHost();
MString GetWebAddress();
// The maker's public key for update signatures, 64 hexadecimal digits (a build
// setting); empty when the installer was built without one.
MString GetUpdatePublicKey();

// Downloads are held in memory: nothing larger is read.
constexpr int64_t MaxIndexSize = TARNWICK_MAX_INDEX_SIZE;
constexpr int64_t MaxPackageSize = TARNWICK_MAX_PACKAGE_SIZE;

} // namespace MWebServer
