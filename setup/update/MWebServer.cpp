/*
 * Supplies the web server settings. The host comes from an environment variable when that is set
 * and not empty, and from the build's host otherwise. The update key is one process-wide string,
 * set at startup and parsed into a signature key on demand.
 */
#include "setup/update/MWebServer.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

#include <cstdlib>

namespace MWebServer {

namespace {

// A function-local static, so every caller shares the same key and it starts empty.
MString& ProgramKey()
{
    static MString key;
    return key;
}

} // namespace

MString GetHost()
{
    if (const char* host = std::getenv("TARNWICK_WEB_SERVER"); host && *host)
        return MString::FromUTF8(host);
    return TARNWICK_WEB_SERVER_HOST;
}

MString GetWebAddress() { return TARNWICK_WEB_ADDRESS; }

MString GetUpdatePublicKey() { return ProgramKey(); }

void SetUpdatePublicKey(const MString& hex) { ProgramKey() = hex; }

std::optional<MSignature::PublicKey> ParsePublicKey(const MString& hex)
{
    // Empty text means no key. Any text that ParseHex rejects for the key's size throws with the
    // invalid-argument code.
    if (hex.IsEmpty())
        return std::nullopt;
    MSignature::PublicKey key;
    if (!MSignature::ParseHex(hex, key.data(), key.size()))
        throw MException(TranslateText("The update key is not 64 hexadecimal digits."),
                         MErrorInvalidArgument);
    return key;
}

} // namespace MWebServer
