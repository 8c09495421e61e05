// The family registry as the service publishes it (and as the device keeps its copy), applied
// to the family list, then read as the family pages and the update check read it.

#include "api/client_io.h"
#include "family/vesk_registry.h"
#include "fuzz_support.h"
#include "updates/vesk_update.h"

#include <QMetaProperty>
#include <algorithm>

namespace {
std::unique_ptr<HttpClient> g_http;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    g_http = makeClient();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Each input starts from the built-in list, as a fresh run does.
    // Applying reads and writes no store.
    VeskRegistry registry(g_http.get(), QStringLiteral("http://127.0.0.1:1"), PrefsSource());
    const bool applied = registry.apply(fuzz::text(data, size));

    const QList<VeskApp> &apps = registry.apps();
    // The family list is never empty, and a registry that was taken names this app.
    if (apps.isEmpty() || (applied && (apps.size() < 2 || !registry.appById(QStringLiteral("learning"))))) {
        std::abort();
    }
    if (!applied && apps != VeskRegistry::builtIn()) {
        std::abort();
    }
    const QMetaObject &meta = VeskApp::staticMetaObject;
    for (const VeskApp &app : apps) {
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            (void)meta.property(i).readOnGadget(&app);
        }
        (void)registry.appById(app.id);
        for (const bool android : {false, true}) {
            if (const auto offer = veskOffer(app, appBuild, {}, android)) {
                (void)veskBuildDate(offer->build);
            }
        }
    }
    return 0;
}
