/*
 * Translates the stored proxy settings into options of one curl handle, which have to be set
 * before its transfer starts.
 */
#include "platform/net/NetProxy.h"

#include <curl/curl.h>

void NetProxy::applyTo(CURL *curl, bool webRequest) const
{
    if (!isSet() || kind > HttpsProxy) {
        // An empty proxy text also keeps curl from taking one from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    long type = CURLPROXY_HTTP;
    bool tunnel = true;
    // The guard above leaves only kinds 1 to 5, so each has a case. SOCKS5_HOSTNAME lets the proxy
    // resolve the server's name; with SOCKS4 curl resolves it locally.
    switch (kind) {
    case Socks4: type = CURLPROXY_SOCKS4; tunnel = false; break;
    case Socks5: type = CURLPROXY_SOCKS5_HOSTNAME; tunnel = false; break;
    case Http: type = CURLPROXY_HTTP; tunnel = !webRequest; break;
    case Tunnel: type = CURLPROXY_HTTP; break;
    case HttpsProxy: type = CURLPROXY_HTTPS; break;
    }
    // curl copies string options, so the temporary may go after the call.
    curl_easy_setopt(curl, CURLOPT_PROXY, host.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, type);
    // Port 0 or 65536 leaves the option unset.
    if (port > 0 && port < 65536)
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(port));
    curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, tunnel ? 1L : 0L);
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.toUtf8().constData());
    }
}
