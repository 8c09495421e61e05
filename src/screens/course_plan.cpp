/*
 * Turns a course outline into what the course screen shows and carries out the screen's actions.
 * reload() replaces the pending request, takeOutline() hands a finished answer to setOutline(),
 * and the phase, header, quizzes and certificate texts are read from what that stores. Saving,
 * removing and choosing a track run as coroutines on the store's library. They hold the screen by
 * QPointer and test it again after a wait before using it, since it may be destroyed meanwhile.
 * Member flags hold back a second run of the same action, and messages go to the snack bar.
 */
#include "course_plan.h"

#include "api/api_exception.h"
#include "i18n/i18n.h"
#include "utils/dates.h"
#include "utils/snack_channel.h"

using namespace Qt::StringLiterals;

namespace {
QString unreachable() {
    return t(u"Could not reach the server. Check your internet connection."_s);
}
} // namespace

CoursePlan::CoursePlan(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &CoursePlan::textsChanged);
    // savedText is bound to savedChanged and not to textsChanged, so a language change has to emit
    // both.
    connect(&appLang(), &AppLang::changed, this, &CoursePlan::savedChanged);
}

// Neither this nor setCourseId() requests anything; reload() and loadSaved() read both values when
// they are called.
void CoursePlan::setLearning(Learning *learning) {
    if (learning != m_learning) {
        m_learning = learning;
        Q_EMIT learningChanged();
    }
}

void CoursePlan::setCourseId(int id) {
    if (id != m_courseId) {
        m_courseId = id;
        Q_EMIT courseIdChanged();
    }
}

void CoursePlan::reload() {
    if (!m_learning) {
        return;
    }
    Pending *previous = m_pending;
    m_pending = m_learning->outlineLater(m_courseId);
    m_pending->setParent(this);
    connect(m_pending, &Pending::finished, this, [this, pending = m_pending] {
        if (pending == m_pending) { // else replaced while it ran
            takeOutline();
            setRefreshing(false);
        }
    });
    if (previous) {
        previous->deleteLater();
    }
    Q_EMIT pendingChanged();
    // While the request is loading this drops the outline shown so far, so nothing of it stays
    // beside the progress indicator.
    takeOutline();
}

void CoursePlan::pull() {
    setRefreshing(true);
    reload();
}

void CoursePlan::setRefreshing(bool refreshing) {
    if (refreshing != m_refreshing) {
        m_refreshing = refreshing;
        Q_EMIT refreshingChanged();
    }
}

void CoursePlan::takeOutline() {
    // Any finished answer ends the wait after a track choice, a failed one too; otherwise a failed
    // reload would keep the choice closed. The call made while the request is still loading leaves
    // the wait in place.
    if (m_awaitOutline && m_pending && !m_pending->loading()) {
        m_awaitOutline = false;
        setChoosing(false);
    }
    // A reload shows the progress indicator until its outline is there, not the last one.
    if (m_pending && !m_pending->loading() && !m_pending->failed() &&
        m_pending->value().canConvert<Outline>()) {
        setOutline(m_pending->value().value<Outline>());
    } else {
        setOutline(std::nullopt);
    }
}

CoursePlan::Phase CoursePlan::phase() const {
    if (!m_pending || m_pending->loading()) {
        return Phase::Loading;
    }
    return m_course ? Phase::Content : Phase::Error;
}

QString CoursePlan::errorText() const {
    // Also when the outline came but could not be read.
    return m_pending && m_pending->failed() ? m_pending->errorText() : t(failureText(std::nullopt));
}

void CoursePlan::setOutline(std::optional<Outline> outline) {
    m_outline = std::move(outline);
    m_course.reset();
    m_sections.clear();
    if (m_outline) {
        try {
            m_course = m_outline->course();
            m_sections = toVariantList(m_outline->sections());
        } catch (const ShapeError &) {
            m_outline.reset(); // a course that cannot be read shows the error face
        }
    }
    // Both signals are needed: the quizzes and the certificate texts depend on the outline but are
    // announced by textsChanged, because they also change with the language.
    Q_EMIT outlineChanged();
    Q_EMIT textsChanged();
}

Progress CoursePlan::progress() const {
    return m_outline ? m_outline->progress().value_or(Progress()) : Progress();
}

CourseSupport CoursePlan::support() const {
    return fromJson<CourseSupport>(m_outline ? m_outline->support().value_or(QJsonObject()) : QJsonObject());
}

QString CoursePlan::trackQuestion(const QString &key) const {
    // The key itself stands in when no track matches. The name is put in after translation, so a
    // catalogue can place {track} anywhere in the sentence.
    QString label = key;
    if (m_outline) {
        for (const Track &track : m_outline->tracks()) {
            if (track.key == key) {
                label = track.label;
            }
        }
    }
    return t(u"Choose {track}?"_s).replace(u"{track}"_s, label);
}

QVariantList CoursePlan::tracks() const {
    QVariantList list;
    if (m_outline) {
        for (const Track &track : m_outline->tracks()) {
            list.append(QVariantMap{{u"key"_s, track.key}, {u"label"_s, track.label}});
        }
    }
    return list;
}

QString CoursePlan::quizSubtitle(const QuizRef &quiz) {
    // With 10 questions, a pass mark of 70 and a last score of 85 this reads "questions: 10 · pass
    // mark 70% · last score 85%". The last part is left out when there is no score, while a score
    // of 0 is still shown.
    QString text = t(u"questions"_s) + u": "_s + QString::number(quiz.count()) + u" · "_s +
                   t(u"pass mark"_s) + u' ' + QString::number(quiz.passPct()) + u'%';
    if (const std::optional<int> score = quiz.score()) {
        text += u" · "_s + t(u"last score"_s) + u' ' + QString::number(*score) + u'%';
    }
    return text;
}

QVariantList CoursePlan::quizzes() const {
    QVariantList list;
    if (m_outline) {
        for (const QuizRef &quiz : m_outline->quizzes()) {
            list.append(QVariantMap{{u"quiz"_s, QVariant::fromValue(quiz)},
                                    {u"title"_s, quiz.title()},
                                    {u"subtitle"_s, quizSubtitle(quiz)},
                                    {u"passed"_s, quiz.passed()}});
        }
    }
    return list;
}

QString CoursePlan::certificateText() const {
    return certificateEarned()
               ? t(u"You have earned your certificate."_s)
               : t(u"Finish every lesson and pass every quiz in your plan to earn your certificate."_s);
}

QString CoursePlan::certificateButton() const {
    return certificateEarned() ? t(u"View certificate"_s) : t(u"Check my certificate"_s);
}

QString CoursePlan::savedText() const {
    return m_savedAt.isEmpty() ? QString() : t(u"Saved for offline"_s) + u" · "_s + istDate(m_savedAt);
}

QList<int> CoursePlan::sequence(const Outline &outline) {
    QList<int> ids;
    for (const LessonRef &lesson : outline.lessons()) {
        // locked() is an optional, so what counts is that a lock is present, whatever its text.
        if (!lesson.locked()) {
            ids.append(lesson.id());
        }
    }
    return ids;
}

// One pass finds both candidates. With lesson 1 done, 2 locked and 3 not done it returns 3; were 3
// done as well, it would return 1, remembered on the way. With every lesson locked, or none at
// all, the result is nullopt.
std::optional<LessonRef> CoursePlan::resumeTarget(const Outline &outline) {
    std::optional<LessonRef> firstOpen;
    for (const LessonRef &lesson : outline.lessons()) {
        if (lesson.locked()) {
            continue;
        }
        if (!lesson.done()) {
            return lesson;
        }
        if (!firstOpen) {
            firstOpen = lesson;
        }
    }
    return firstOpen;
}

std::optional<QString> CoursePlan::refusal(const LessonRef &lesson) {
    const std::optional<QString> lock = lesson.locked();
    if (!lock) {
        return std::nullopt;
    }
    if (*lock == u"plan"_s) {
        return t(u"This lesson is not in your plan. Upgrade at the course store to open it."_s);
    }
    if (*lock == u"drip"_s) {
        return t(u"This lesson opens on {date}."_s).replace(u"{date}"_s, plainDate(lesson.unlockOn()));
    }
    // Any other lock (a track not chosen, say) leaves the lesson out of the sequence, so the
    // lesson screen would have nothing of its own to show.
    return t(u"This lesson is locked."_s);
}

QVariantMap CoursePlan::open(const QVariant &value) {
    // A value that is not a lesson gives the empty map without a message; only a locked lesson is
    // explained on the snack bar.
    if (!m_outline || !value.canConvert<LessonRef>()) {
        return {};
    }
    const LessonRef lesson = value.value<LessonRef>();
    if (const std::optional<QString> why = refusal(lesson)) {
        snack(*why);
        return {};
    }
    const QList<int> ids = sequence(*m_outline);
    if (ids.isEmpty()) {
        return {};
    }
    QVariantList list;
    for (int id : ids) {
        list.append(id);
    }
    // The index is the position among the open lessons, not in the outline: with lessons 11, 12
    // (locked) and 13, a tap on 13 gives lessonIds [11, 13] and index 1.
    return {{u"lessonIds"_s, list}, {u"index"_s, int(ids.indexOf(lesson.id()))}};
}

QVariantMap CoursePlan::resume() {
    if (!m_outline) {
        return {};
    }
    const std::optional<LessonRef> target = resumeTarget(*m_outline);
    // Goes through open(), so resuming gives the same sequence and index as a tap on that lesson.
    return target ? open(QVariant::fromValue(*target)) : QVariantMap();
}

void CoursePlan::snack(const QString &text) {
    if (SnackChannel *snacks = SnackChannel::of(this)) {
        Q_EMIT snacks->snack(this, text);
    }
}

void CoursePlan::setSavedAt(const QString &at) {
    if (at != m_savedAt) {
        m_savedAt = at;
        Q_EMIT savedChanged();
    }
}

void CoursePlan::setSaving(bool saving) {
    if (saving != m_saving) {
        m_saving = saving;
        Q_EMIT savingChanged();
    }
}

void CoursePlan::loadSaved() {
    if (m_learning) {
        // The returned task can be dropped: a QCoro task starts at once and runs to its end
        // without being held.
        runLoadSaved(this);
    }
}

QCoro::Task<> CoursePlan::runLoadSaved(QPointer<CoursePlan> self) {
    // Using self unchecked is fine up to the first co_await, because the caller is still on the
    // stack; after it the screen may be gone.
    QCoro::Task<std::optional<QString>> asked = self->m_learning->library().savedAt(self->m_courseId);
    std::optional<QString> at;
    try {
        at = co_await std::move(asked);
    } catch (const std::exception &) {
        co_return; // an unreadable record reads as before
    }
    if (self) {
        // No saved copy becomes the empty string, which saved() and savedText() read as "none".
        self->setSavedAt(at.value_or(QString()));
    }
}

void CoursePlan::setChoosing(bool choosing) {
    if (choosing != m_choosing) {
        m_choosing = choosing;
        Q_EMIT choosingChanged();
    }
}

void CoursePlan::save() {
    if (m_learning && !m_saving && !m_removing) {
        // Each save gets a flag of its own, so a removal asked for during one save cannot carry
        // over to a later one.
        m_removeAfterSave = std::make_shared<bool>(false);
        // Raised before the run starts: the coroutine executes at once, and clearing the flag has
        // to come after setting it.
        setSaving(true);
        runSave(this);
    }
}

QCoro::Task<> CoursePlan::runSave(QPointer<CoursePlan> self) {
    // The store, the course id and the flag are copied before the first wait, so a requested
    // removal needs nothing from the screen and still applies to the course that was saved.
    const QPointer<Learning> learning = self->m_learning;
    const int courseId = self->m_courseId;
    const std::shared_ptr<bool> removeAfter = self->m_removeAfterSave;
    QCoro::Task<int> saving = learning->library().saveForOffline(courseId);
    QString message;
    bool ok = false;
    try {
        const int n = co_await std::move(saving);
        message = t(u"{n} lessons saved on this device."_s).replace(u"{n}"_s, QString::number(n));
        ok = true;
    } catch (const ApiException &e) {
        // An ApiException brings its own message, which goes through the catalogue; other
        // exceptions get the general text about the connection.
        message = t(e.message);
    } catch (const std::exception &) {
        message = unreachable();
    }
    // Tested before the screen is, because the removal goes ahead without it, and after a failed
    // save too. The save's own message is then not shown.
    if (*removeAfter) {
        // Remove was asked for while this save ran: it goes now, after the save has written.
        QCoro::Task<> removing = runUnsave(self, learning, courseId);
        co_await std::move(removing);
        if (self) {
            self->m_removeAfterSave.reset();
            self->setSaving(false);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    self->snack(message);
    // runLoadSaved() uses the store without a test, so the store, which may have gone during the
    // wait, is tested here.
    if (ok && self->m_learning) {
        // The header switches to the saved face with the new time before the flag clears.
        QCoro::Task<> reading = runLoadSaved(self);
        co_await std::move(reading);
        if (!self) {
            co_return;
        }
    }
    self->m_removeAfterSave.reset();
    self->setSaving(false);
}

void CoursePlan::unsave() {
    if (!m_learning || m_removing) {
        return;
    }
    if (m_saving && m_removeAfterSave) {
        *m_removeAfterSave = true;
        return;
    }
    // Holds back save() and a further removal until runUnsave() clears it.
    m_removing = true;
    runUnsave(this, m_learning, m_courseId);
}

// The copy goes even when the screen has closed meanwhile: the learner asked for it.
QCoro::Task<> CoursePlan::runUnsave(QPointer<CoursePlan> self, QPointer<Learning> learning, int courseId) {
    if (learning) {
        QCoro::Task<> removing = learning->library().removeOffline(courseId);
        try {
            co_await std::move(removing);
        } catch (const std::exception &) {
            // Nothing is said: the header shows what the device still holds.
        }
    }
    // Read again whether or not the removal worked, so a copy that is still there keeps its time
    // in the header.
    if (self && self->m_learning) {
        QCoro::Task<> reading = runLoadSaved(self);
        co_await std::move(reading);
    }
    if (self) {
        self->m_removing = false;
    }
}

void CoursePlan::chooseTrack(const QString &key) {
    // One choice at a time: the service keeps only the first.
    if (m_learning && !m_choosing && !key.isEmpty()) {
        // Closed before sending, since the coroutine starts at once and a failure reopens the
        // choice from inside it.
        setChoosing(true);
        runChooseTrack(this, key);
    }
}

// The key is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> CoursePlan::runChooseTrack(QPointer<CoursePlan> self, QString key) {
    QCoro::Task<> sending = self->m_learning->library().chooseTrack(self->m_courseId, key);
    std::optional<QString> failure;
    try {
        co_await std::move(sending);
    } catch (const ApiException &e) {
        failure = t(e.message);
    } catch (const std::exception &) {
        failure = unreachable();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        self->setChoosing(false);
        self->snack(*failure);
    } else {
        // Only a failure reopens the choice here. After success it stays closed until
        // takeOutline() sees a finished answer, so this has to be set before reload() gets there.
        self->m_awaitOutline = true;
        Q_EMIT self->trackChosen();
        // Handlers of trackChosen run during the emit and may destroy the screen, hence the second
        // test.
        if (self) {
            self->reload();
        }
    }
}
