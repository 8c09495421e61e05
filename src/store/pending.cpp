#include "pending.h"

#include "i18n/i18n.h"

using namespace Qt::StringLiterals;

Pending *Pending::start(QCoro::Task<QVariant> task) {
    auto *pending = new Pending;
    pending->m_starting = true;
    run(pending, std::move(task));
    pending->m_starting = false;
    return pending;
}

QCoro::Task<> Pending::run(QPointer<Pending> self, QCoro::Task<QVariant> task) {
    try {
        QVariant value = co_await std::move(task);
        if (self) {
            self->settle(std::move(value), std::nullopt, 0, false);
        }
    } catch (const ApiException &e) {
        if (self) {
            // A refusal with an empty message is still a failure, and the learner still reads why.
            self->settle({}, e.message.isEmpty() ? tLater(u"Something went wrong."_s) : e.message, e.status,
                         true);
        }
    } catch (const std::exception &) {
        if (self) {
            self->settle({}, tLater(u"Something went wrong."_s), 0, false);
        }
    }
}

void Pending::settle(QVariant value, std::optional<QString> error, int status, bool apiError) {
    if (m_starting) {
        // Answered before the caller holds this object: told on the next turn of the event
        // loop, so that a handler connected on return still hears it.
        QMetaObject::invokeMethod(
            this,
            [this, value = std::move(value), error, status, apiError]() mutable {
                settle(std::move(value), error, status, apiError);
            },
            Qt::QueuedConnection);
        return;
    }
    m_loading = false;
    m_value = std::move(value);
    m_failed = error.has_value();
    m_error = error.value_or(QString());
    m_errorStatus = status;
    m_apiError = apiError;
    Q_EMIT finished();
}
