/*
 * Describes a learner's certificate for one course as JSON: the certificate itself once a serial
 * has been issued, else a sentence saying what is still to be done. json() only reads the
 * learner's record and issues nothing. missing() does the counting and reason() the wording, while
 * serialFor() and verifyPath() need no view object.
 */
#include "certificate_view.h"

#include "core/session.h"
#include "course_book.h"
#include "learner_view.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString count(int n, const QString &one, const QString &many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

} // namespace

CertificateView::Missing CertificateView::missing(int courseId) const {
    Missing missing;
    missing.track = m_learner.needsTrack(courseId);
    for (int lessonId : m_learner.countedLessons(courseId))
        missing.lessons += m_learner.isDone(lessonId) ? 0 : 1;
    for (const QJsonValue quiz : m_learner.book().quizzes(courseId))
        missing.quizzes += m_learner.quizPassed(quiz.toObject()) ? 0 : 1;
    return missing;
}

QJsonObject CertificateView::json(int courseId, const QString &storeName) const {
    const QJsonObject issued = m_learner.certificate(courseId);
    const QString serial = issued.value(u"serial").toString();
    // The stored serial alone decides, so an issued certificate is shown without counting lessons
    // and quizzes again.
    if (serial.isEmpty())
        return {{u"earned"_s, false}, {u"reason"_s, reason(missing(courseId))}};
    const QJsonObject tier = m_learner.tier(courseId);
    const QJsonObject certificate{
        {u"name"_s, m_learner.session().learner().value(u"name")},
        {u"course"_s, m_learner.book().course(courseId).value(u"title")},
        {u"store"_s, storeName},
        {u"serial"_s, serial},
        {u"verify_url"_s, verifyPath(serial)},
        {u"consultant"_s, tier.value(u"consultant").toBool()},
        {u"tier_label"_s, tier.value(u"label").toString()},
        {u"issued_at"_s, issued.value(u"issued_at")},
    };
    return {{u"earned"_s, true}, {u"certificate"_s, certificate}};
}

QString CertificateView::reason(const Missing &missing) {
    QStringList steps;
    if (missing.track)
        steps.append(u"choose your track"_s);
    if (missing.lessons > 0)
        steps.append(u"finish "_s + count(missing.lessons, u"more lesson"_s, u"more lessons"_s));
    if (missing.quizzes > 0)
        steps.append(u"pass "_s + count(missing.quizzes, u"quiz"_s, u"quizzes"_s));
    // With nothing missing the reason is empty; this also ensures that takeLast() and text[0]
    // below have something to work on.
    if (steps.isEmpty())
        return {};
    // The last step is taken off to be joined with "and". A missing track, two lessons and one
    // quiz give "Choose your track, finish 2 more lessons and pass 1 quiz to earn this
    // certificate."
    QString text = steps.takeLast();
    if (!steps.isEmpty())
        text = steps.join(u", "_s) + u" and "_s + text;
    text[0] = text[0].toUpper();
    return text + u" to earn this certificate."_s;
}

QString CertificateView::serialFor(const Session &session, int courseId) {
    const QString store = session.learner().value(u"store").toString();
    // The seed holds only the store, the learner's id and the course, so the same three always
    // give the same serial. Changing its form would change the serial computed for every learner.
    const QByteArray seed = (store + u'/' + session.key() + u'/' + QString::number(courseId)).toUtf8();
    // Eight hex digits are the first four bytes of the hash. For a store "green" and course 101
    // the serial is "GRE-101-" followed by those digits in capitals.
    const QByteArray hash = QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(8);
    return store.left(3).toUpper() + u'-' + QString::number(courseId) + u'-' +
           QString::fromLatin1(hash).toUpper();
}

QString CertificateView::verifyPath(const QString &serial) {
    return u"/verify/"_s + serial;
}
