/*
 * Walks a list of lesson ids one at a time: go() picks a position and asks for that lesson, and
 * take() stores the answer through setLesson(), which works out the blocks to show. complete()
 * sends a completion in the coroutine run(); outcome() turns the answer into a snack, a finished
 * flag and a possible move, and run() applies them and may call go() again. m_visit ties an answer
 * to the visit that asked for it. go() does nothing until the learning object and the lesson ids
 * are set.
 */
#include "lesson_steps.h"

#include "i18n/i18n.h"

using namespace Qt::StringLiterals;

// Finished is tested first, so the way onward stays enabled whatever loaded and busy say; only
// "Mark complete" waits for them.
LessonSteps::MainButton LessonSteps::mainButton(bool loaded, bool finished, bool last, bool busy) {
    if (finished) {
        return last ? MainButton{u"back"_s, tLater(u"Done — back to the course"_s), true}
                    : MainButton{u"next"_s, tLater(u"Done — next lesson"_s), true};
    }
    return {u"complete"_s, tLater(u"Mark complete"_s), loaded && !busy};
}

// A failed or locked completion returns early with just a snack, so the lesson stays unfinished. A
// queued one counts like a saved one: with stillShown true and last false it gives finished and
// moveOn, on the last lesson finished alone.
LessonSteps::Outcome LessonSteps::outcome(std::optional<Completion> answer, std::optional<QString> apiMessage,
                                          bool last, bool stillShown) {
    Outcome result;
    if (!answer) {
        result.snack = failureText(apiMessage);
        return result;
    }
    switch (*answer) {
    case Completion::locked:
        result.snack = tLater(u"This lesson is locked."_s);
        return result;
    case Completion::queued:
        result.snack = tLater(u"Saved on this device — it will be sent when you are back online."_s);
        break;
    case Completion::saved:
        result.snack = tLater(u"Lesson complete."_s);
        break;
    }
    // A late answer, when the learner has moved on by hand, changes nothing on screen.
    result.finished = stillShown;
    result.moveOn = stillShown && !last;
    return result;
}

LessonSteps::Parts LessonSteps::parts(const Lesson &lesson, const QString &lang) {
    Parts parts;
    parts.title = lesson.title();
    parts.minutes = lesson.minutes();
    parts.picture = lesson.image().value_or(QString());
    parts.video = lesson.videoUrl().value_or(QString());
    parts.pdf = lesson.pdf().value_or(QString());
    parts.paragraphs = lesson.paragraphs();
    if (const auto practice = lesson.practice()) {
        parts.practice = SupportItem::maybe(*practice);
    }
    parts.worksheet = lesson.worksheetIn(lang);
    // Practice and worksheet do not count here: a lesson with nothing but these still has
    // noContent true.
    parts.noContent =
        parts.paragraphs.isEmpty() && parts.picture.isEmpty() && parts.video.isEmpty() && parts.pdf.isEmpty();
    return parts;
}

int LessonSteps::clampIndex(int index, int count) {
    // The empty case comes first because std::clamp needs an upper bound not below the lower one,
    // and a count of 0 would give -1. With 3 lessons, index 5 becomes 2.
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

QString LessonSteps::titleFor(int position, int count) {
    return t(u"Lesson"_s) + u' ' + QString::number(position + 1) + u" / "_s + QString::number(count);
}

LessonSteps::LessonSteps(QObject *parent) : QObject(parent) {
    // Texts follow the language; the worksheet too ("hi" has its own).
    connect(&appLang(), &AppLang::changed, this, [this] {
        Q_EMIT titleChanged();
        if (m_loaded) {
            m_parts = parts(m_lesson, appLang().value());
        }
        Q_EMIT lessonChanged();
        Q_EMIT rowChanged();
    });
}

void LessonSteps::setLearning(Learning *learning) {
    if (learning != m_learning) {
        m_learning = learning;
        Q_EMIT learningChanged();
    }
}

void LessonSteps::setCourseId(int id) {
    if (id != m_courseId) {
        m_courseId = id;
        Q_EMIT learningChanged();
    }
}

void LessonSteps::setLessonIds(const QList<int> &ids) {
    if (ids != m_lessonIds) {
        m_lessonIds = ids;
        Q_EMIT positionChanged();
        Q_EMIT titleChanged();
        Q_EMIT rowChanged();
    }
}

void LessonSteps::setIndex(int index) {
    if (index != m_index) {
        m_index = index;
        Q_EMIT positionChanged();
    }
}

LessonSteps::Phase LessonSteps::phase() const {
    if (!hasLessons()) {
        return Phase::NoLessons;
    }
    if (!m_pending || m_pending->loading()) {
        return Phase::Loading;
    }
    return m_pending->failed() ? Phase::Error : Phase::Lesson;
}

QString LessonSteps::errorText() const {
    return m_pending ? m_pending->errorText() : QString();
}

QString LessonSteps::mainLabel() const {
    return t(main().label);
}

QString LessonSteps::absolute(const QString &path) const {
    return path.isEmpty() || !m_learning ? QString() : m_learning->api()->abs(path);
}

void LessonSteps::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    go(clampIndex(m_index, count()));
}

void LessonSteps::go(int position) {
    if (!hasLessons() || !m_learning) {
        return;
    }
    m_started = true;
    // Counted up on each move, so a completion still out from an earlier visit no longer matches,
    // even after a return to the same lesson.
    ++m_visit;
    m_position = clampIndex(position, count());
    m_finishedHere = false;
    if (m_pending) {
        // Its answer, should it still come, is dropped with it.
        m_pending->disconnect(this);
        m_pending->deleteLater();
    }
    m_pending = m_learning->lessonLater(lessonId(), m_courseId);
    m_pending->setParent(this);
    connect(m_pending, &Pending::finished, this, &LessonSteps::take);
    // Drops the old lesson. m_pending is already the new request, so the lessonChanged sent here
    // makes phase() read Loading.
    setLesson({}, false);
    Q_EMIT positionChanged();
    Q_EMIT titleChanged();
    Q_EMIT moved();
}

void LessonSteps::take() {
    if (m_pending && !m_pending->failed()) {
        setLesson(m_pending->value().value<Lesson>(), true);
    } else {
        // Still needed after a failure: its lessonChanged is what tells QML to read phase and
        // errorText again.
        setLesson({}, false);
    }
}

void LessonSteps::setLesson(Lesson lesson, bool loaded) {
    m_lesson = std::move(lesson);
    m_loaded = loaded;
    m_parts = loaded ? parts(m_lesson, appLang().value()) : Parts{};
    Q_EMIT lessonChanged();
    Q_EMIT rowChanged();
}

void LessonSteps::complete() {
    if (!m_learning || !hasLessons() || busy() || !m_loaded) {
        return;
    }
    m_busyLessons.insert(lessonId());
    Q_EMIT rowChanged();
    run(this, m_position, lessonId());
}

QCoro::Task<> LessonSteps::run(QPointer<LessonSteps> self, int position, int lessonId) {
    // Taken before the wait, as go() may run during it and change m_visit.
    const quint64 visit = self->m_visit;
    std::optional<Completion> answer;
    std::optional<QString> apiMessage;
    try {
        QCoro::Task<Completion> task = self->m_learning->work().complete(lessonId);
        answer = co_await std::move(task);
    } catch (const ApiException &e) {
        apiMessage = e.message;
    } catch (const std::exception &) {
    }
    if (!self) {
        co_return; // the screen is gone
    }
    const bool stillShown = self->m_visit == visit;
    // Whether this was the last lesson is judged by the list as it is now and the position the
    // completion was made at: position 11 of 12 lessons is the last.
    const Outcome result = outcome(answer, apiMessage, position >= self->count() - 1, stillShown);
    // Removes the id that was sent, not that of the lesson on screen, which may be another by now.
    self->m_busyLessons.remove(lessonId);
    if (result.finished) {
        self->m_finishedHere = true;
    }
    Q_EMIT self->rowChanged();
    Q_EMIT self->snack(t(result.snack));
    // Checked again because a handler of the signals above may have deleted the object.
    if (self && result.moveOn) {
        self->go(position + 1);
    }
}

void LessonSteps::practiceOpened() {
    if (!m_learning || !m_loaded || !m_parts.practice) {
        return;
    }
    Coursework::PracticeLog log;
    log.kind = u"tool"_s;
    if (!m_parts.practice->id.isEmpty()) {
        log.tool = m_parts.practice->id;
    }
    log.lessonId = m_lesson.id();
    logQuietly(m_learning, m_courseId, std::move(log));
}

// Static and holding nothing of the screen, so the logging can go on after the screen closes; the
// course id and the log are taken by value and live in the coroutine.
QCoro::Task<> LessonSteps::logQuietly(QPointer<Learning> learning, int courseId,
                                      Coursework::PracticeLog log) {
    if (!learning) {
        co_return;
    }
    try {
        QCoro::Task<std::optional<Progress>> task = learning->work().logPractice(courseId, std::move(log));
        co_await std::move(task);
    } catch (...) {
        // Nothing is shown when practice cannot be logged.
    }
}
