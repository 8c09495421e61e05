// Dates the service sends (unlock days, saved-at stamps, certificate dates), written as the
// learner reads them: in Indian Standard Time, and as written.

#include "utils/dates.h"

#include "fuzz_support.h"
#include "utils/format.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = fuzz::text(data, size);
    const QString ist = istDate(text);
    const QString plain = plainDate(text);
    // The QML forms are the same functions; an empty text stands for none.
    Format format;
    if (format.istDate(text) != ist || format.plainDate(text) != plain) {
        std::abort();
    }
    if (!istDate(std::nullopt).isEmpty() || !plainDate(std::nullopt).isEmpty()) {
        std::abort();
    }
    return 0;
}
