/*
 * Finds a picture's bytes in the nearest of three places: an in-memory hash, the preference store,
 * then the network. load() tries them in that order and puts what it finds into the hash, and a
 * small enough fetched picture into the store too. The hash, HTTP client and time limit are
 * function-local statics, shared by all callers and built on first use.
 */
#include "pictures.h"

#include "api/client_io.h"
#include "store/preferences.h"

#include <QHash>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
QHash<QString, QByteArray> &memory() {
    static QHash<QString, QByteArray> mem;
    return mem;
}

HttpClient &client() {
    // System roots only and no headers of the app: pictures may come from anywhere.
    static HttpClient c([] { return QSslConfiguration::defaultConfiguration(); });
    return c;
}

std::chrono::milliseconds &limit() {
    static std::chrono::milliseconds l = std::chrono::seconds(25);
    return l;
}

QString storeKey(const QString &url) {
    return u"lr.img."_s + url;
}
} // namespace

void Pictures::setLimit(std::chrono::milliseconds l) {
    limit() = l;
}
void Pictures::forgetMemory() {
    memory().clear();
}

std::optional<QByteArray> Pictures::cached(const QString &url) {
    const auto it = memory().constFind(url);
    return it == memory().cend() ? std::nullopt : std::optional(*it);
}

// Judges by the path alone, ignoring case and query: "/a.SVG?v=2" counts, "/a.png?f=b.svg" does
// not.
bool Pictures::_svg(const QString &url) {
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid()) {
        return false;
    }
    return parsed.path().toLower().endsWith(u".svg");
}

QCoro::Task<std::optional<QByteArray>> Pictures::load(QString url, PrefsSource prefsSource) {
    if (auto hit = cached(url)) {
        co_return hit;
    }
    // Stays null if the store cannot be opened, which skips the write below. If only the read
    // fails it is set, so the fetched picture is still stored.
    Preferences *prefs = nullptr;
    try {
        QCoro::Task<Preferences *> opening = prefsSource();
        prefs = co_await std::move(opening);
        if (const auto saved = co_await prefs->getString(storeKey(url))) {
            const auto decoded =
                QByteArray::fromBase64Encoding(saved->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) {
                memory().insert(url, *decoded);
                co_return *decoded;
            }
        }
    } catch (const std::exception &) {
        // No store (or a bad entry): go to the network.
    }
    try {
        QNetworkRequest request{QUrl(url)};
        const auto reply = co_await client().send(HttpClient::Verb::Get, request, {}, limit(), kMaxFetched);
        if (reply.status != 200) {
            co_return std::nullopt;
        }
        memory().insert(url, reply.body);
        // The limit is on the raw bytes: 614400 of them become 819200 characters of Base64.
        if (prefs && reply.body.size() <= kMaxStored) {
            try {
                co_await prefs->setString(storeKey(url), QString::fromLatin1(reply.body.toBase64()));
            } catch (const std::exception &) {
                // Shown from memory this run; fetched again next run.
            }
        }
        co_return reply.body;
    } catch (const std::exception &) {
        co_return std::nullopt; // nothing is remembered about failures
    }
}
