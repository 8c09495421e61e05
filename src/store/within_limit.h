#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Waits for `task` at most `limit`. Past the limit the caller goes on with nullopt while the
// task keeps running; its answer, if it ever comes, goes to `late`. A task that fails counts
// as one that never answered.
template <typename T>
QCoro::Task<std::optional<T>> withinLimit(QCoro::Task<T> task, std::chrono::milliseconds limit,
                                          std::function<void(T)> late = {}) {
    struct State {
        std::optional<T> value;
        bool waiting = true;
        QTimer wake;
        std::function<void(T)> late;
    };
    auto state = std::make_shared<State>();
    state->late = std::move(late);
    state->wake.setSingleShot(true);
    [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            T value = co_await std::move(t);
            if (s->waiting) {
                s->value = std::move(value);
                s->wake.start(0);
            } else if (s->late) {
                s->late(std::move(value));
            }
        } catch (...) {
            if (s->waiting) {
                s->wake.start(0);
            }
        }
    }(std::move(task), state);
    if (!state->value && state->waiting) {
        if (!state->wake.isActive()) {
            state->wake.start(limit);
        }
        // The timer's own awaiter: a queued wait on QTimer::timeout hands its private tag to
        // the slot through a null pointer, which is undefined behaviour.
        co_await state->wake;
    }
    state->wake.stop();
    state->waiting = false;
    co_return std::move(state->value);
}
