/*
 * Trusts the test build's public key while an object lives and signs data with its private key
 * through OpenSSL. The constructor and destructor change one shared setting, and the destructor
 * clears it without restoring an earlier key, so two objects must not overlap.
 */
#include "support/UpdateSigning.h"

#include "shared/settings/modUpdateManifest.h"

#include "TestUpdateKey.h"

#include <openssl/evp.h>

#include <memory>

TrustTestUpdateKey::TrustTestUpdateKey()
{
    modUpdateManifest::setTrustedKeyForTests(
        QByteArray(reinterpret_cast<const char *>(TestUpdatePublicKey), int(sizeof TestUpdatePublicKey)));
}

TrustTestUpdateKey::~TrustTestUpdateKey()
{
    modUpdateManifest::setTrustedKeyForTests(QByteArray());
}

QByteArray TrustTestUpdateKey::sign(const QByteArray &data)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, TestUpdatePrivateKey, sizeof TestUpdatePrivateKey), &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = 64;
    // Ed25519 hashes for itself, hence the null digest and the single EVP_DigestSign() call. A
    // failed step gives an empty array.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
               != 1)
        return QByteArray();
    return signature;
}
