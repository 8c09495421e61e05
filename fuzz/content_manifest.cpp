// The content manifest the service publishes: which of its files to fetch, and where each
// would be stored. No name may lead outside the content folder.

#include "family/vesk_content.h"
#include "fuzz_support.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString g_dir;
QString g_root;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    g_dir = fuzz::scratch() + QStringLiteral("/content");
    // A folder on the way that exists, and one that leads elsewhere.
    QDir().mkpath(g_dir + QStringLiteral("/tips"));
    QFile::link(fuzz::scratch(), g_dir + QStringLiteral("/away"));
    g_root = QDir::cleanPath(g_dir) + u'/';
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (!doc.isObject()) {
        return 0;
    }
    const QJsonObject manifest = doc.object();
    // The stored versions, as the device keeps them (name → version), ride along in the input.
    QHash<QString, qint64> stored;
    const QJsonObject versions = manifest.value(QStringLiteral("_stored")).toObject();
    for (auto it = versions.begin(); it != versions.end(); ++it) {
        stored.insert(it.key(), it.value().toVariant().toLongLong());
    }
    const qint64 build = manifest.value(QStringLiteral("_build")).toVariant().toLongLong();

    QStringList names = veskContentToFetch(manifest, stored);
    names += veskContentToFetch(manifest, stored, build);
    // Every name of the manifest, chosen or not, and the keys of any object in it.
    const QJsonObject files = manifest.value(QStringLiteral("files")).toObject();
    names += files.keys();
    names += manifest.keys();
    for (const QString &name : names) {
        const std::optional<QString> target = veskContentTarget(g_dir, name);
        if (target && (!target->startsWith(g_root) || target->startsWith(g_root + QStringLiteral("away/")) ||
                       *target == g_root + QStringLiteral("away"))) {
            std::abort();
        }
    }
    return 0;
}
