// Linked into the tests that draw, in sanitizer builds only.
//
// Mesa's GL driver (swrast_dri.so under Xvfb) keeps a few blocks for the whole run and is
// unloaded when the display closes at exit. LeakSanitizer then finds those blocks unreferenced
// and reports them with a stack into a library that is gone, which no suppression can name.
// Kept loaded, the driver's own data still points at them and nothing is reported.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {
void keepGlDriversLoaded() {
    QList<QByteArray> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            const char *name = info->dlpi_name;
            if (name && std::strstr(name, "/dri/") && std::strstr(name, "_dri.so")) {
                static_cast<QList<QByteArray> *>(found)->append(QByteArray(name));
            }
            return 0;
        },
        &drivers);
    for (const QByteArray &driver : drivers) {
        // Only raises the count of a library already loaded, and marks it never to be unloaded.
        dlopen(driver.constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// Post routines run as the application object goes, before the display is closed.
void registerKeep() {
    qAddPostRoutine(keepGlDriversLoaded);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerKeep)
