#include "value_limits.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

// Exact keys and key prefixes (those ending in a dot), longest match first where they overlap.
const std::array<std::pair<QLatin1StringView, qint64>, 18> kLimits{{
    {"app_lang"_L1, 64},
    {"app_window"_L1, 64},
    {"lr.token"_L1, 16 * KiB},
    {"lr.customer"_L1, 64 * KiB},
    {"lr.store"_L1, 64 * KiB},
    {"lr.reminders"_L1, 4 * KiB},
    // Some 30,000 lesson ids: more than a learner finishes offline in years.
    {"lr.pending"_L1, 256 * KiB},
    {"lr.ws.pending"_L1, 4 * MiB},
    {"lr.practice.pending"_L1, 2 * MiB},
    // One reply each; a cached lesson or outline is a few hundred KB at most.
    {"lr.c."_L1, 8 * MiB},
    // A whole course: as large as the service client accepts a reply.
    {"lr.pack."_L1, 32 * MiB},
    // Pictures of at most 600 KiB, in Base64.
    {"lr.img."_L1, 1 * MiB},
    // Twice the largest download each is kept from.
    {"vesk.registry"_L1, 2 * MiB},
    {"vesk.help.topics"_L1, 4 * MiB},
    {"vesk.content.versions"_L1, 64 * KiB},
    {"vesk.update.ready"_L1, 16 * KiB},
    {"vesk.update.tried"_L1, 64},
    {"vesk."_L1, 1 * MiB},
}};

// Keys of tools and tests, which no table names.
constexpr qint64 kOtherLimit = 4 * MiB;
} // namespace

qint64 valueLimit(const QString &key) {
    for (const auto &[name, limit] : kLimits) {
        if (name.endsWith(u'.') ? key.startsWith(name) : key == name) {
            return limit;
        }
    }
    return kOtherLimit;
}
