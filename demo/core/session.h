#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One sample learner and what they did while the demo runs. The learner's
// "start" object seeds the state; route handlers read and change state keys of
// their own ("done", "tracks", ...) so new features need no change here.
// Nothing is written to disk: a restart gives the sample state again.
class Session {
public:
    explicit Session(const QJsonObject &learner);

    QString token() const { return m_learner.value(u"token").toString(); }
    const QJsonObject &learner() const { return m_learner; }

    QJsonValue state(const QString &key) const { return m_state.value(key); }
    void setState(const QString &key, const QJsonValue &value) { m_state.insert(key, value); }

    // Many state keys map ids to values: {"tracks": {"102": "shop"}}.
    QJsonValue entry(const QString &key, int id) const;
    void setEntry(const QString &key, int id, const QJsonValue &value);

private:
    QJsonObject m_learner;
    QJsonObject m_state;
};
