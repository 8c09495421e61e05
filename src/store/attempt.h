#pragma once

#include "api/api_exception.h"
#include "i18n/i18n.h"

#include <QCoroTask>
#include <optional>

// One request's outcome, sorted into the store's two failure classes: a refusal by the service,
// or the service out of reach. (A coroutine cannot await inside a catch block, so callers get
// the outcome back and act on it afterwards.)
template <typename T> struct Attempt {
    std::optional<T> value;
    std::optional<ApiException> refusal;
    bool unreachable = false;
};

template <typename T> QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> request) {
    Attempt<T> outcome;
    try {
        outcome.value = co_await std::move(request);
    } catch (const ApiException &e) {
        outcome.refusal = e;
    } catch (const std::exception &) {
        outcome.unreachable = true;
    }
    co_return outcome;
}

// The service is out of reach and the device holds nothing to answer with (or the learner who
// asked has signed out meanwhile): the status-0 failure the screens show as its text.
inline ApiException offlineMiss() {
    using namespace Qt::StringLiterals;
    return ApiException(0, tLater(u"You are offline and this has not been saved on this device yet."_s));
}
