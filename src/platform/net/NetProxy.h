#pragma once

#include <QString>

typedef void CURL;

// The proxy through which one network client reaches its server: the values that the
// network settings keep per protocol (kind, host, port, user name, password).
struct NetProxy {
    // The stored kinds of the proxy settings dialog.
    enum Kind {
        None = 0,    // "No firewall": connect directly
        Socks4 = 1,  // "Use Socks4 firewall"
        Socks5 = 2,  // "Use Socks5 firewall"
        Http = 3,    // "Use Proxy"
        Tunnel = 4,  // "Use Pipe"
        HttpsProxy = 5, // "Use SSL Proxy"
    };

    int kind = None;
    QString host;
    int port = 0;
    QString user;
    QString password;

    bool isSet() const { return kind > None && !host.isEmpty(); }

    // Hands the proxy to a curl handle. A plain web proxy can only forward web requests:
    // every other protocol (and every kind but "Use Proxy") goes through a CONNECT tunnel.
    // An unknown kind connects directly, as kind 0 does.
    void applyTo(CURL *curl, bool webRequest) const;
};
