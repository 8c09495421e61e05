#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>

// Runs a coroutine to its end on a nested event loop and rethrows its exception.
// (QCoro::waitFor would lose the exception and never return.)
template <typename T> T await(QCoro::Task<T> task) {
    std::exception_ptr error;
    auto wrapped = [](QCoro::Task<T> t, std::exception_ptr *err) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(t);
        } catch (...) {
            *err = std::current_exception();
            co_return std::nullopt;
        }
    };
    std::optional<T> result = QCoro::waitFor(wrapped(std::move(task), &error));
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*result);
}

inline void await(QCoro::Task<> task) {
    std::exception_ptr error;
    auto wrapped = [](QCoro::Task<> t, std::exception_ptr *err) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            *err = std::current_exception();
        }
    };
    QCoro::waitFor(wrapped(std::move(task), &error));
    if (error) {
        std::rethrow_exception(error);
    }
}
