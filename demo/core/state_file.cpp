/*
 * Turns all sessions into one versioned JSON document and back, with each state stored under the
 * learner's id. The sessions must exist before load(), which fills them but creates none. Both
 * methods report a problem as text, and an empty string means success.
 */
#include "state_file.h"

#include "session_book.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
// Written by save() and demanded by load(), so raising it makes files with the old number be
// refused.
constexpr int formatVersion = 1;
}

QString StateFile::load(SessionBook &sessions) const {
    if (!QFileInfo::exists(m_path))
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return m_path + u": "_s + file.errorString();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return m_path + u": "_s + parseError.errorString() + u" at offset "_s +
               QString::number(parseError.offset);
    const QJsonObject root = doc.object();
    const QJsonValue learners = root.value(u"learners");
    // A missing version reads as 0 and a top-level array as an empty object, so both are refused
    // here.
    if (root.value(u"version").toInt() != formatVersion || !learners.isObject())
        return m_path + u": not a state file of this demo"_s;
    // Checked whole before anything is restored, so a bad file changes nobody.
    for (const QJsonValue state : learners.toObject()) {
        if (!state.isObject())
            return m_path + u": a learner's state is not an object"_s;
    }
    for (const auto &session : sessions.all()) {
        // A learner without a saved entry gets an undefined value here and keeps the state they
        // had. Saved ids that match no session are passed over.
        const QJsonValue saved = learners.toObject().value(session->key());
        if (saved.isObject())
            session->restore(saved.toObject());
    }
    return {};
}

QString StateFile::save(const SessionBook &sessions) const {
    QJsonObject learners;
    for (const auto &session : sessions.all())
        learners.insert(session->key(), session->allState());
    const QJsonObject root{{u"version"_s, formatVersion}, {u"learners"_s, learners}};
    QSaveFile file(m_path);
    // The target is replaced only by commit(), and the chain stops at the first failure, so a
    // failed open or write leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit())
        return m_path + u": "_s + file.errorString();
    return {};
}
