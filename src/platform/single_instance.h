#pragma once

// One running copy of the app per learner account: a second start hands over to the first
// (whose window comes to the front) and ends, so that two processes never write the same
// preference file.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `folder` holds the lock; the app's data folder, where its preference file lives.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one to run. Otherwise the running copy was asked to come
    // to the front (when it could be reached within `wait`) and this one should end.
    bool lead(int waitMs = 3000);

Q_SIGNALS:
    // A later start asked this copy to show itself.
    void raiseRequested();

private:
    QString m_folder;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
