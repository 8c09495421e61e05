#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

// Secrets (the sign-in token) live in the operating system's credential store,
// never in the preference file.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // nullopt when absent or when no credential store is reachable.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // False when the secret could not be kept beyond this run.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// Keeps secrets for this run only; used in tests.
class MemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> secrets;
};
