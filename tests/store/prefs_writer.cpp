// Writes numbered values into a preference file as fast as it can and reports each
// write once it has returned, so a test can kill it at any instant and check the file.
#include "store/preferences.h"

#include <cstdio>
#include <unistd.h>

namespace {
// The value for round `n` of key `k`: its length and content both depend on n, so a torn
// write shows as a value that does not match any round.
QString valueFor(int key, int round) {
    const QString unit = QStringLiteral("k%1r%2;").arg(key).arg(round);
    return unit.repeated(1 + (round * 37 + key * 11) % 400);
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        return 2;
    }
    Preferences prefs(QString::fromLocal8Bit(argv[1]));
    constexpr int keys = 8;
    for (int round = 1;; ++round) {
        for (int k = 0; k < keys; ++k) {
            const QString key = QStringLiteral("key.%1").arg(k);
            if (k % 3 == 2) {
                prefs.writeStringList(key, {valueFor(k, round), QString::number(round)});
            } else {
                prefs.writeString(key, valueFor(k, round));
            }
            // Reported only after the write returned: the test expects at least this round.
            std::printf("%d %d\n", k, round);
            std::fflush(stdout);
        }
    }
}
