#include "setup/update/MWebServer.h"

#include <cstdlib>

namespace MWebServer {

MString GetHost()
{
    if (const char* host = std::getenv("TARNWICK_WEB_SERVER"); host && *host)
        return MString::FromUTF8(host);
    return TARNWICK_WEB_SERVER_HOST;
}

MString GetWebAddress() { return TARNWICK_WEB_ADDRESS; }

MString GetUpdatePublicKey() { return TARNWICK_UPDATE_PUBLIC_KEY; }

} // namespace MWebServer
