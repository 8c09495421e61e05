// A registry entry of a family app read as an offer of a newer build: on a desktop (the entry
// of this build's platform, "windows" or "linux") and on a phone (the "android" entry with its
// archives per processor).

#include "family/vesk_registry.h"
#include "fuzz_support.h"
#include "updates/update_signature.h"
#include "updates/vesk_update.h"
#include "updates/vesk_updater.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>

namespace {
QString g_archive;
// The key of this build's publisher, as the app checks with it.
const UpdateSignature g_signature(VeskUpdater::publisherKey());
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    g_archive = fuzz::scratch() + QStringLiteral("/archive.zip");
    QFile file(g_archive);
    if (!file.open(QIODevice::WriteOnly) || file.write("PK\x05\x06", 4) != 4) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (!doc.isObject()) {
        return 0;
    }
    VeskApp app;
    try {
        app = VeskApp::fromJson(doc.object());
    } catch (...) {
        // An entry the registry would refuse as a whole.
        return 0;
    }
    QStringList abis;
    for (const QJsonValue &abi : doc.object().value(QStringLiteral("_abis")).toArray()) {
        abis << abi.toString();
    }
    const QMetaObject &meta = VeskUpdate::staticMetaObject;
    for (const qint64 current : {qint64(0), appBuild}) {
        for (const bool android : {false, true}) {
            for (const QStringList &device : {QStringList(), abis}) {
                const std::optional<VeskUpdate> offer = veskOffer(app, current, device, android, true);
                if (!offer) {
                    continue;
                }
                // Only a newer build is offered, and never an archive of a negative size.
                if (offer->build <= current || offer->size < 0 || offer->url.isEmpty()) {
                    std::abort();
                }
                for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
                    (void)meta.property(i).readOnGadget(&*offer);
                }
                (void)veskBuildDate(offer->build);
                // An offer whose signature does not hold is never installed.
                if (g_signature.verify(g_archive, *offer)) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
