#include "pending.h"

#include "i18n/i18n.h"

using namespace Qt::StringLiterals;

Pending *Pending::start(QCoro::Task<QVariant> task) {
    auto *pending = new Pending;
    run(pending, std::move(task));
    return pending;
}

QCoro::Task<> Pending::run(QPointer<Pending> self, QCoro::Task<QVariant> task) {
    try {
        QVariant value = co_await std::move(task);
        if (self) {
            self->settle(std::move(value), {}, 0, false);
        }
    } catch (const ApiException &e) {
        if (self) {
            self->settle({}, e.message, e.status, true);
        }
    } catch (const std::exception &) {
        if (self) {
            self->settle({}, tLater(u"Something went wrong."_s), 0, false);
        }
    }
}

void Pending::settle(QVariant value, QString error, int status, bool apiError) {
    m_loading = false;
    m_value = std::move(value);
    m_error = std::move(error);
    m_errorStatus = status;
    m_apiError = apiError;
    Q_EMIT finished();
}
