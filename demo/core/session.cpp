#include "session.h"

Session::Session(const QJsonObject &learner)
    : m_learner(learner), m_state(learner.value(u"start").toObject()) {}

QJsonValue Session::entry(const QString &key, int id) const {
    return m_state.value(key).toObject().value(QString::number(id));
}

void Session::setEntry(const QString &key, int id, const QJsonValue &value) {
    QJsonObject map = m_state.value(key).toObject();
    map.insert(QString::number(id), value);
    m_state.insert(key, map);
}
