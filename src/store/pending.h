#pragma once

#include "api/api_exception.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>
#include <qqmlintegration.h>
#include <type_traits>

// What a learner reads when an operation failed: the service's own message when it refused
// with one, else "Something went wrong." Untranslated: whoever shows it translates it.
QString failureText(const std::optional<QString> &serviceMessage);
QString failureText(const std::exception &failure);

// One awaited store operation as QML sees it: loading, then a value or an error.
// Results that arrive after the screen dropped this object are discarded.
class Pending : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Returned by store operations")
    Q_PROPERTY(bool loading READ loading NOTIFY finished)
    Q_PROPERTY(QVariant value READ value NOTIFY finished)
    Q_PROPERTY(QString error READ error NOTIFY finished)
    Q_PROPERTY(int errorStatus READ errorStatus NOTIFY finished)
    Q_PROPERTY(bool apiError READ apiError NOTIFY finished)
    Q_PROPERTY(bool failed READ failed NOTIFY finished)

public:
    // Starts `task`; the returned object has no parent, so QML owns it.
    static Pending *start(QCoro::Task<QVariant> task);

    bool loading() const { return m_loading; }
    const QVariant &value() const { return m_value; }
    const QString &error() const { return m_error; }
    int errorStatus() const { return m_errorStatus; }
    bool apiError() const { return m_apiError; }
    bool failed() const { return m_failed; }
    // The failure as the learner reads it, in the current language; empty unless failed.
    QString errorText() const;

Q_SIGNALS:
    void finished();

private:
    static QCoro::Task<> run(QPointer<Pending> self, QCoro::Task<QVariant> task);
    void settle(QVariant value, std::optional<QString> error, int status, bool apiError);

    bool m_starting = false; // inside start(): an answer now would reach nobody
    bool m_loading = true;
    QVariant m_value;
    QString m_error;
    int m_errorStatus = 0;
    bool m_apiError = false;
    bool m_failed = false;
};

namespace pending_detail {
template <typename T, typename ToVariant>
QCoro::Task<QVariant> variantOf(QCoro::Task<T> task, ToVariant toVariant) {
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        co_return QVariant();
    } else {
        T value = co_await std::move(task);
        co_return toVariant(std::move(value));
    }
}
} // namespace pending_detail

// A store operation for QML: `task` as a pending result, its value as `toVariant` makes it.
template <typename T, typename ToVariant> Pending *later(QCoro::Task<T> task, ToVariant toVariant) {
    return Pending::start(pending_detail::variantOf(std::move(task), std::move(toVariant)));
}

// The same for a value QML reads as it is.
template <typename T> Pending *later(QCoro::Task<T> task) {
    return later(std::move(task), [](T value) { return QVariant::fromValue(std::move(value)); });
}

// The same for an operation without a value: its value is null.
inline Pending *later(QCoro::Task<> task) {
    return later(std::move(task), [] {});
}
