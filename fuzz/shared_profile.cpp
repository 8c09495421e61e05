// The profile file the family apps share, as any sibling (or anything else) may have left it:
// loaded, shared again and loaded back. The nine fields come back as they were written.

#include "family/vesk_profile.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>

namespace {
QString g_file;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    const std::optional<QString> file = _windowsFile();
    if (!file || !file->startsWith(fuzz::scratch())) {
        std::abort();
    }
    g_file = *file;
    QDir().mkpath(QFileInfo(g_file).absolutePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    {
        QFile file(g_file);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(fuzz::bytes(data, size)) != qint64(size)) {
            std::abort();
        }
    }
    const VeskProfile loaded = fuzz::run(loadVeskProfile());
    if (fuzz::run(shareVeskProfile(loaded, 1), -1) < 0) {
        std::abort();
    }
    const VeskProfile again = fuzz::run(loadVeskProfile());
    for (const QString &field : veskProfileFields()) {
        // Texts pass through UTF-8 on the way, which has no room for a lone surrogate.
        const QString written = QString::fromUtf8(loaded.value(field).trimmed().toUtf8());
        if (again.value(field) != written) {
            std::abort();
        }
    }
    if (again.value(QStringLiteral("_by")) != u"learning") {
        std::abort();
    }
    return 0;
}
