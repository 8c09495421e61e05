#pragma once

#include "platform/credential_store.h"

#include <QCoroTimer>
#include <chrono>
#include <optional>

// A credential store as a desktop can present it: slow to answer (a keyring that asks for its
// password first), never answering, or refusing to delete.
class ScriptedCredentialStore : public MemoryCredentialStore {
public:
    // How long each call keeps its caller waiting; nullopt: it never answers.
    std::optional<std::chrono::milliseconds> readAfter{std::chrono::milliseconds(0)};
    std::optional<std::chrono::milliseconds> writeAfter{std::chrono::milliseconds(0)};
    std::optional<std::chrono::milliseconds> removeAfter{std::chrono::milliseconds(0)};
    bool removeFails = false;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_await wait(readAfter);
        co_return co_await MemoryCredentialStore::read(key);
    }
    QCoro::Task<bool> write(QString key, QString value) override {
        co_await wait(writeAfter);
        co_return co_await MemoryCredentialStore::write(key, value);
    }
    QCoro::Task<> remove(QString key) override {
        co_await wait(removeAfter);
        if (!removeFails) {
            co_await MemoryCredentialStore::remove(key);
        }
    }

private:
    static QCoro::Task<> wait(std::optional<std::chrono::milliseconds> after) {
        // "Never" is long enough to outlast any test.
        const auto delay = after.value_or(std::chrono::hours(1));
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
    }
};
