#pragma once

#include "foundation/crypto/MSignature.h"
#include "foundation/text/MString.h"

#include <cstdint>
#include <optional>

// The maker's web server: its host (a build setting that the environment
// variable TARNWICK_WEB_SERVER overrides, so tests reach a local server),
// its address as users see it, and the download caps.
namespace MWebServer {

// "host" or "host:port".
MString GetHost();
MString GetWebAddress();
// The maker's public key for update signatures, 64 hexadecimal digits, that
// the program carries: its main sets it from its build setting before the run.
// Empty when the program was built without one.
MString GetUpdatePublicKey();
void SetUpdatePublicKey(const MString& hex);
// The key of 64 hexadecimal digits (either case); none for an empty text.
// Anything else throws "The update key is not 64 hexadecimal digits." (code 2).
std::optional<MSignature::PublicKey> ParsePublicKey(const MString& hex);

// Downloads are held in memory: nothing larger is read.
constexpr int64_t MaxIndexSize = TARNWICK_MAX_INDEX_SIZE;
constexpr int64_t MaxPackageSize = TARNWICK_MAX_PACKAGE_SIZE;

} // namespace MWebServer
