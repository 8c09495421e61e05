/*
 * Keeps the shared profile as one small JSON object of texts. The path from `_windowsFile` serves
 * both directions: loading takes whatever keys the object has, while saving writes just the fixed
 * fields and two stamps, so a key outside that list is gone after the next save. Neither coroutine
 * awaits anything, so the file work is finished by the time the call returns.
 */
#include "vesk_profile.h"

#include "vesk_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
const QString kFamilyId = u"learning"_s;
// A profile is a few short fields; a file far beyond that is not one.
constexpr qint64 kMaxProfileBytes = 1024 * 1024;

// Borrows Qt's escaping by writing a one-element array and cutting off its brackets: a"b becomes
// ["a\"b"], then "a\"b" with its quotes kept.
QString jsonText(const QString &value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

const QStringList &veskProfileFields() {
    static const QStringList fields{u"name"_s,   u"dob"_s,    u"mobile"_s,  u"business"_s, u"vehicle"_s,
                                    u"plot_l"_s, u"plot_b"_s, u"bearing"_s, u"facing"_s};
    return fields;
}

// Empty only on Windows without APPDATA. Elsewhere a relative XDG_CONFIG_HOME is ignored like a
// missing one.
std::optional<QString> _windowsFile() {
    QString folder = qEnvironmentVariable("APPDATA");
    if (!folder.isEmpty()) {
        return folder + u"\\VESK\\profile.json"_s;
    }
#ifdef Q_OS_WIN
    return std::nullopt;
#else
    folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        folder = QDir::homePath() + u"/.config"_s;
    }
    return folder + u"/VESK/profile.json"_s;
#endif
}

QCoro::Task<VeskProfile> loadVeskProfile() {
    const std::optional<QString> path = _windowsFile();
    if (!path) {
        co_return VeskProfile{};
    }
    QFile file(QDir::fromNativeSeparators(*path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxProfileBytes) {
        co_return VeskProfile{};
    }
    const QJsonDocument json = QJsonDocument::fromJson(file.read(file.size()));
    if (!json.isObject()) {
        co_return VeskProfile{};
    }
    VeskProfile profile;
    const QJsonObject object = json.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The stamps land in the map too; code that walks `veskProfileFields` passes over them.
        profile.insert(it.key(), veskJsonText(it.value()));
    }
    co_return profile;
}

QCoro::Task<int> shareVeskProfile(VeskProfile profile, int siblings) {
    // Written by hand: the fields go in their fixed order, then the stamps.
    QStringList members;
    for (const QString &field : veskProfileFields()) {
        const QString value = profile.value(field).trimmed();
        if (!value.isEmpty()) {
            members << jsonText(field) + u':' + jsonText(value);
        }
    }
    members << u"\"_at\":"_s + jsonText(QString::number(QDateTime::currentMSecsSinceEpoch()));
    members << u"\"_by\":"_s + jsonText(kFamilyId);
    const QByteArray text = (u'{' + members.join(u',') + u'}').toUtf8();

    if (const std::optional<QString> path = _windowsFile()) {
        const QString file = QDir::fromNativeSeparators(*path);
        // Replaced in one step, so a sibling reading at the same moment never sees half a file.
        QSaveFile out(file);
        // The folder must exist before QSaveFile opens. Leaving before `commit` discards the
        // temporary file and keeps the old profile.
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !out.open(QIODevice::WriteOnly) ||
            out.write(text) != text.size() || !out.commit()) {
            co_return 0;
        }
    }
    co_return siblings;
}
