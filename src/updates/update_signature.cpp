/*
 * Proves that an archive is the one the publisher signed for an offer. The signature covers a
 * short text naming the archive's size and SHA-256, so that text is checked first and the bytes
 * are then compared with what it names. The overload taking a path opens the file and hands the
 * open device to the other.
 */
#include "update_signature.h"

#include "update_staging.h"

#include <QCryptographicHash>
#include <QFile>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// What the publisher signs for one archive. The platform is part of it, so that an archive
// signed for one platform is never installed on another.
QByteArray statement(const QString &appId, const QString &platform, qint64 build, qint64 size,
                     const QString &sha256) {
    // Signed byte for byte, the last newline included: another label, order or line break makes
    // signatures already issued fail.
    return u"vesk-update-v2\napp=%1\nplatform=%2\nbuild=%3\nsize=%4\nsha256=%5\n"_s.arg(appId, platform)
        .arg(build)
        .arg(size)
        .arg(sha256)
        .toUtf8();
}

} // namespace

UpdateSignature::UpdateSignature(const QByteArray &publicKeyBase64)
    : m_publicKey(QByteArray::fromBase64(publicKeyBase64)) {}

bool UpdateSignature::usable() const {
    return m_publicKey.size() == crypto_sign_PUBLICKEYBYTES;
}

bool UpdateSignature::verify(QIODevice &archive, const VeskUpdate &offer) const {
    // sodium_init() gives 1 when already initialised, so only a negative result is a failure.
    if (sodium_init() < 0 || !usable() || offer.size <= 0 || !offer.isSelf() || offer.build <= appBuild ||
        offer.platform != veskPlatform()) {
        return false;
    }
    const QByteArray signature =
        QByteArray::fromBase64(offer.signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // crypto_sign_verify_detached takes no signature length and would read past the end of a short
    // one. Malformed base64 decodes to nothing and stops here.
    if (signature.size() != crypto_sign_BYTES) {
        return false;
    }
    const QByteArray signedText =
        statement(offer.app.id, offer.platform, offer.build, offer.size, offer.sha256);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(signedText.constData()),
                                    static_cast<unsigned long long>(signedText.size()),
                                    reinterpret_cast<const unsigned char *>(m_publicKey.constData())) != 0) {
        return false;
    }
    // addData() below reads from the current position, hence the seek.
    if (!archive.seek(0) || archive.size() != offer.size) {
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&archive)) {
        return false;
    }
    // toHex() gives lowercase, so the offer's digest must be lowercase too.
    return QString::fromLatin1(hash.result().toHex()) == offer.sha256;
}

bool UpdateSignature::verify(const QString &file, const VeskUpdate &offer) const {
    QFile archive;
    return UpdateStaging::openExisting(archive, file) && verify(archive, offer);
}
