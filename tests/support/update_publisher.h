/*
 * Makes signed update descriptions for tests. Each instance generates its own key pair, so a
 * signature from sign() verifies only against the publicKey() of the same instance.
 */
#pragma once

#include "updates/vesk_update.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <sodium.h>

// A publisher of updates with its own key pair, signing as the family's publisher does.
struct UpdatePublisher {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    UpdatePublisher() { crypto_sign_keypair(pk, sk); }
    QByteArray publicKey() const {
        return QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toBase64();
    }
    // Signs for this build's platform unless another is named.
    QString sign(const QString &app, qint64 build, qint64 size, const QString &sha,
                 const QString &platform = veskPlatform()) const {
        // The signature covers these exact bytes, including field order and the final newline.
        // Build 7 and size 1000 give the lines "build=7" and "size=1000".
        const QByteArray text =
            QStringLiteral("vesk-update-v2\napp=%1\nplatform=%2\nbuild=%3\nsize=%4\nsha256=%5\n")
                .arg(app, platform)
                .arg(build)
                .arg(size)
                .arg(sha)
                .toUtf8();
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(text.constData()),
                             static_cast<unsigned long long>(text.size()), sk);
        // The detached signature is 64 raw bytes, which become 88 characters of base64.
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toBase64());
    }
};

// Gives 64 lowercase hex digits, usable as the sha argument of sign().
inline QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
