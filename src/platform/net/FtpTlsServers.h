#pragma once

#include <QString>

// The FTP servers that have taken AUTH TLS from this program since it started, by "host:port"
// (the host as the user gave it, without regard to case). What the program has told the user
// of such a server (a log-on to it never goes in the clear) holds for the whole run, in every
// window and for every client object: each FtpClient adds a server here once it answers AUTH,
// and requires TLS of every log-on to a server found here. Nothing is stored: a new run starts
// with no server known, as one before this memory did.
namespace FtpTlsServers {

QString key(const QString &host, int port);
bool contains(const QString &key);
void add(const QString &key);
// Forgets every server, as a new run of the program would (the tests start each test so).
void forget();

}
