#pragma once

#include "store/learning.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qqmlintegration.h>

// The sign-in screen's state and rules: the three field texts, the store-field switch, the
// busy flag, the error line, and the store links. The screen's QML binds to it.
class LoginForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Learning *learning READ learning WRITE setLearning NOTIFY learningChanged)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString store READ store WRITE setStore NOTIFY fieldsChanged)
    Q_PROPERTY(bool otherStore READ otherStore WRITE setOtherStore NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString forgotPasswordUrl READ forgotPasswordUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString coursesUrl READ coursesUrl NOTIFY fieldsChanged)

public:
    static inline const QString kDefaultStore = QStringLiteral("tavrino");

    explicit LoginForm(QObject *parent = nullptr);

    Learning *learning() const { return m_learning; }
    // The store field starts with the store's slug, read once, and is shown when that is
    // not the default store.
    void setLearning(Learning *learning);

    const QString &login() const { return m_login; }
    void setLogin(const QString &text);
    const QString &password() const { return m_password; }
    void setPassword(const QString &text);
    const QString &store() const { return m_store; }
    void setStore(const QString &text);
    bool otherStore() const { return m_otherStore; }
    void setOtherStore(bool shown);
    bool busy() const { return m_busy; }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    // The slug the sign-in goes to: the store field as typed while it is shown, else the default.
    QString signInSlug() const;
    QString forgotPasswordUrl() const;
    QString coursesUrl() const;

    // Signs in, or sets the error line.
    Q_INVOKABLE void go();

Q_SIGNALS:
    void learningChanged();
    void fieldsChanged();
    void stateChanged();

private:
    static QCoro::Task<> run(QPointer<LoginForm> self, QString slug, QString login, QString password);
    void setState(bool busy, std::optional<QString> error);

    QPointer<Learning> m_learning;
    QString m_login;
    QString m_password;
    QString m_store;
    bool m_storeRead = false;
    bool m_otherStore = false;
    bool m_busy = false;
    std::optional<QString> m_error;
};
