#pragma once

#include "platform/credential_store.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A credential store as a desktop can present it: slow to answer (a keyring that asks for its
// password first), never answering, or refusing to delete.
class ScriptedCredentialStore : public MemoryCredentialStore {
public:
    // How long each call keeps its caller waiting; nullopt: it never answers.
    std::optional<std::chrono::milliseconds> readAfter{std::chrono::milliseconds(0)};
    std::optional<std::chrono::milliseconds> writeAfter{std::chrono::milliseconds(0)};
    std::optional<std::chrono::milliseconds> removeAfter{std::chrono::milliseconds(0)};
    bool removeFails = false;

    // A call still waiting when the store goes answers then, as from a keyring that went away:
    // its caller is not left suspended for ever.
    ~ScriptedCredentialStore() override {
        *m_gone = true;
        for (const std::coroutine_handle<> waiting : std::exchange(m_waiting, {})) {
            waiting.resume();
        }
    }

    QCoro::Task<std::optional<QString>> read(QString key) override {
        QCoro::Task<bool> answered = wait(readAfter);
        if (!co_await std::move(answered)) {
            co_return std::nullopt;
        }
        co_return co_await MemoryCredentialStore::read(key);
    }
    QCoro::Task<bool> write(QString key, QString value) override {
        QCoro::Task<bool> answered = wait(writeAfter);
        if (!co_await std::move(answered)) {
            co_return false;
        }
        co_return co_await MemoryCredentialStore::write(key, value);
    }
    QCoro::Task<> remove(QString key) override {
        QCoro::Task<bool> answered = wait(removeAfter);
        if (co_await std::move(answered) && !removeFails) {
            co_await MemoryCredentialStore::remove(key);
        }
    }

private:
    struct Parked {
        ScriptedCredentialStore *store;
        std::optional<std::chrono::milliseconds> after;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { store->park(handle, after); }
        void await_resume() const noexcept {}
    };

    // True once `after` has passed; false when the store went away first (the caller must not
    // touch it then).
    QCoro::Task<bool> wait(std::optional<std::chrono::milliseconds> after) {
        if (after && after->count() <= 0) {
            co_return true;
        }
        const std::shared_ptr<bool> gone = m_gone;
        co_await Parked{this, after};
        co_return !*gone;
    }

    void park(std::coroutine_handle<> handle, std::optional<std::chrono::milliseconds> after) {
        m_waiting.push_back(handle);
        if (after) {
            QTimer::singleShot(*after, &m_timers, [this, handle] {
                const auto it = std::find(m_waiting.begin(), m_waiting.end(), handle);
                if (it != m_waiting.end()) {
                    m_waiting.erase(it);
                    handle.resume();
                }
            });
        }
    }

    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
    std::vector<std::coroutine_handle<>> m_waiting;
    QObject m_timers; // the timers of waiting calls end with the store
};
