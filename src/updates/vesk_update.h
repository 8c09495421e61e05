#pragma once

// An offer of a newer build of a family app, read from its registry entry.

#include "family/app_build.h"
#include "family/vesk_registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <qqmlintegration.h>

// One offer of a newer build of a family app, an immutable value.
class VeskUpdate {
    Q_GADGET
    QML_VALUE_TYPE(veskUpdate)
    Q_PROPERTY(VeskApp app MEMBER app CONSTANT)
    Q_PROPERTY(qint64 build MEMBER build CONSTANT)
    Q_PROPERTY(qint64 size MEMBER size CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(bool install MEMBER install CONSTANT)
    Q_PROPERTY(bool isSelf READ isSelf CONSTANT)
public:
    VeskApp app;
    qint64 build = 0;
    qint64 size = 0;
    QString url;
    bool install = false;
    // The publisher's statement on the archive: its SHA-256 (hex) and the Ed25519 signature
    // (base64) over app id, platform, build, size and digest. Desktop offers only.
    QString sha256;
    QString signature;
    // The registry entry it came from: "windows", "linux" or "android".
    QString platform;

    bool isSelf() const { return app.id == u"learning"; }
    bool operator==(const VeskUpdate &other) const = default;
};

// The registry entry this build reads its desktop offers from: "windows" or "linux".
QString veskPlatform();

// A whole number from a registry value (`missing` when there is none); none for anything else,
// so that a check ends without an offer rather than on a guess.
std::optional<qint64> veskWholeNumber(const QJsonValue &value, qint64 missing);

// "26-10-2026" for 429605: the build's minutes after 2026-01-01 00:00 UTC, in Indian time.
QString veskBuildDate(qint64 build);
// The registry entry's offer of a build newer than `current`; none otherwise.
std::optional<VeskUpdate> veskOffer(const VeskApp &app, qint64 current, const QStringList &abis, bool android,
                                    bool install = false);
