// The family registry as the service publishes it (and as the device keeps its copy), applied
// to the family list, then read as the family pages and the update check read it.

#include "family/vesk_registry.h"
#include "fuzz_support.h"
#include "updates/vesk_update.h"

#include <QMetaProperty>
#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Each input starts from the built-in list, as a fresh run does.
    _resetVeskRegistry();
    const bool applied = _apply(fuzz::text(data, size));

    const QList<VeskApp> &apps = veskApps();
    // The family list is never empty, and a registry that was taken names this app.
    if (apps.isEmpty() || (applied && (apps.size() < 2 || !veskAppById(QStringLiteral("learning"))))) {
        std::abort();
    }
    if (!applied && apps != builtInVeskApps()) {
        std::abort();
    }
    const QMetaObject &meta = VeskApp::staticMetaObject;
    for (const VeskApp &app : apps) {
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            (void)meta.property(i).readOnGadget(&app);
        }
        (void)veskAppById(app.id);
        for (const bool android : {false, true}) {
            if (const auto offer = veskOffer(app, appBuild, {}, android)) {
                (void)veskBuildDate(offer->build);
            }
        }
    }
    _resetVeskRegistry();
    return 0;
}
