#pragma once

// The publisher's signature on an update archive: an Ed25519 signature over app id, platform,
// build, size and the archive's SHA-256, checked with the public key this build trusts.

#include "vesk_update.h"

#include <QByteArray>
#include <QString>

class QIODevice;

class UpdateSignature {
public:
    // `publicKeyBase64` is the publisher's public key; a build without one trusts no archive.
    explicit UpdateSignature(const QByteArray &publicKeyBase64);

    // Whether a key of the right length was given: without one nothing is downloaded.
    bool usable() const;
    // Whether the bytes of `archive` (read from its start) are those the publisher signed for
    // `offer`, an offer of this app for this platform newer than this build.
    bool verify(QIODevice &archive, const VeskUpdate &offer) const;
    bool verify(const QString &file, const VeskUpdate &offer) const;

private:
    QByteArray m_publicKey;
};
