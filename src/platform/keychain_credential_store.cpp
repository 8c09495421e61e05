/*
 * Each operation makes one keychain job for the service and key, runs it through the shared
 * coroutine and reads the outcome from the finished job. The shared pointer keeps the job alive
 * across the wait.
 */
#include "keychain_credential_store.h"

#include <QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
// Runs one keychain job to its end; the job is deleted once the caller is done with it.
template <typename Job> QCoro::Task<std::shared_ptr<Job>> run(std::shared_ptr<Job> job) {
    // By default a job deletes itself after finishing, but callers still read its error and text.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a plain-text file
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job;
}

template <typename Job> std::shared_ptr<Job> make(const QString &service, const QString &key) {
    // Deleted later because the waiting coroutine resumes inside the job's own finished signal.
    std::shared_ptr<Job> job(new Job(service), [](Job *j) { j->deleteLater(); });
    job->setKey(key);
    return job;
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key) {
    const auto job = co_await run(make<QKeychain::ReadPasswordJob>(m_service, key));
    // An absent key, a refusal and an unreachable store all end here.
    if (job->error() != QKeychain::NoError) {
        co_return std::nullopt;
    }
    co_return job->textData();
}

QCoro::Task<bool> KeychainCredentialStore::write(QString key, QString value) {
    auto job = make<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    job = co_await run(std::move(job));
    co_return job->error() == QKeychain::NoError;
}

QCoro::Task<> KeychainCredentialStore::remove(QString key) {
    // The job's error is dropped, so callers cannot tell a failed removal.
    co_await run(make<QKeychain::DeletePasswordJob>(m_service, key));
}
