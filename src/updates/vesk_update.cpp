/*
 * Turns an app's registry entry for one platform into an offer when its build is newer than the
 * current one. Numbers go through veskWholeNumber, so a malformed one ends the reading without an
 * offer, while an absent one counts as 0. A desktop offer carries a digest and a signature; an
 * Android one takes its address and size by ABI.
 */
#include "vesk_update.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>
#include <cmath>

using namespace Qt::StringLiterals;

std::optional<qint64> veskWholeNumber(const QJsonValue &value, qint64 missing) {
    if (value.isUndefined() || value.isNull()) {
        return missing;
    }
    // Up to 9e15, just under 2^53, a double holds each whole number exactly and the cast below
    // cannot overflow.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 9e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

QString veskPlatform() {
#ifdef Q_OS_WIN
    return u"windows"_s;
#else
    return u"linux"_s;
#endif
}

QString veskBuildDate(qint64 build) {
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The 330 minutes are the 5:30 India is ahead of UTC: build 1110 gives 1440 minutes, so
    // 02-01-2026, though it is still 18:30 on the 1st in UTC.
    return start.addSecs((build + 330) * 60).toString(u"dd-MM-yyyy"_s);
}

std::optional<VeskUpdate> veskOffer(const VeskApp &app, qint64 current, const QStringList &abis, bool android,
                                    bool install) {
    const QString platform = android ? u"android"_s : veskPlatform();
    const std::optional<QJsonObject> &entry =
        android ? app.android : (platform == u"windows" ? app.windows : app.linuxDesktop);
    if (!entry) {
        return std::nullopt;
    }
    const std::optional<qint64> build = veskWholeNumber(entry->value(u"build"), 0);
    if (!build || *build <= current) {
        return std::nullopt;
    }
    if (!android) {
        const QJsonValue zip = entry->value(u"zip");
        const std::optional<qint64> size = veskWholeNumber(entry->value(u"size"), 0);
        // A missing size passes as 0; the download and the signature check refuse such an offer
        // later.
        if (!zip.isString() || zip.toString().isEmpty() || !size || *size < 0) {
            return std::nullopt;
        }
        VeskUpdate offer{app, *build, *size, zip.toString(), false, QString(), QString(), platform};
        // Lowercase, because the signature check compares it with toHex() output and puts it in
        // the signed text.
        offer.sha256 = entry->value(u"sha256").toString().toLower();
        offer.signature = entry->value(u"sig").toString();
        return offer;
    }
    QStringList candidates = abis;
    candidates << u"arm64-v8a"_s << u"armeabi-v7a"_s;
    const QJsonObject apk = entry->value(u"apk").toObject();
    const QJsonObject sizes = entry->value(u"size").toObject();
    for (const QString &abi : candidates) {
        const QJsonValue address = apk.value(abi);
        if (address.isString() && !address.toString().isEmpty()) {
            const std::optional<qint64> size = veskWholeNumber(sizes.value(abi), 0);
            if (!size || *size < 0) {
                return std::nullopt;
            }
            return VeskUpdate{app,     *build,    *size,     address.toString(),
                              install, QString(), QString(), platform};
        }
        // When `abis` is given, only its first entry is tried: x86_64 gets nothing from an entry
        // with just arm64-v8a. The two names added above serve an empty list.
        if (!abis.isEmpty()) {
            break;
        }
    }
    return std::nullopt;
}
