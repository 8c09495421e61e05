/*
 * Each operation completes without suspending, directly on the public hash.
 */
#include "credential_store.h"

#include <QHash>

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key) {
    const auto it = secrets.constFind(key);
    // A stored empty text still counts as present; only a missing key gives nullopt.
    co_return it == secrets.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<bool> MemoryCredentialStore::write(QString key, QString value) {
    secrets.insert(key, value);
    co_return true;
}

QCoro::Task<> MemoryCredentialStore::remove(QString key) {
    secrets.remove(key);
    co_return;
}
