#pragma once

#include <QByteArray>

// The update key of the test build (made by the build, compiled in): trusted in place of the
// maker's key while an object lives, and signing what the tests offer as updates.
class TrustTestUpdateKey
{
public:
    TrustTestUpdateKey();
    ~TrustTestUpdateKey();
    TrustTestUpdateKey(const TrustTestUpdateKey &) = delete;
    TrustTestUpdateKey &operator=(const TrustTestUpdateKey &) = delete;

    // The 64-byte Ed25519 signature of the data.
    static QByteArray sign(const QByteArray &data);
};
