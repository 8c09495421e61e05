#include "pending.h"

#include "i18n/i18n.h"

using namespace Qt::StringLiterals;

QString failureText(const std::optional<QString> &serviceMessage) {
    // A refusal with an empty message is still a failure, and the learner still reads why.
    return serviceMessage && !serviceMessage->isEmpty() ? *serviceMessage
                                                        : tLater(u"Something went wrong."_s);
}

QString failureText(const std::exception &failure) {
    const auto *refusal = dynamic_cast<const ApiException *>(&failure);
    return failureText(refusal ? std::optional(refusal->message) : std::nullopt);
}

QString Pending::errorText() const {
    return m_failed ? t(m_error) : QString();
}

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
            self->settle({}, failureText(e), e.status, true);
        }
    } catch (const std::exception &e) {
        if (self) {
            self->settle({}, failureText(e), 0, false);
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
