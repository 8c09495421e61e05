/*
 * Builds the store's parts, wires their signals into one `changed`, and turns that signal into
 * per-property notifications for QML. A change in a part re-emits `changed`, which reaches
 * `tellChanges`; that compares a fresh `shown()` snapshot with the last one and emits just the
 * signals whose values differ. The `...Later` methods hand a part's coroutine task to `later`,
 * some with a function that shapes the result into a QVariant for QML. Construction order matters,
 * because later parts receive pointers to earlier ones.
 */
#include "learning.h"

#include "i18n/i18n.h"

#include <utility>

using namespace Qt::StringLiterals;

Learning::Learning(Api *api, CredentialStore *credentials, PrefsSource prefs, QObject *parent)
    : QObject(parent), m_api(api) {
    // The lambdas read `m_session` when called, not now, which lets the outbox exist before the
    // session. The pointer is still unset here, so neither this constructor nor the one of
    // OnlineState may call them.
    m_outbox = new Outbox(
        api, [this] { return m_session->prefs(); }, [this] { return m_session->id(); }, this);
    m_online = new OnlineState(
        api, [this] { return m_session->id(); }, m_outbox, this);
    m_session = new Session(api, credentials, std::move(prefs), m_outbox, m_online, this);
    m_library = new Library(api, m_session, m_outbox, m_online, this);
    m_work = new Coursework(api, m_session, m_outbox, m_online, m_library, this);
    connect(m_outbox, &Outbox::queued, m_online, [this] { m_online->setOfflineQuietly(true); });
    connect(m_session, &Session::changed, this, &Learning::changed);
    connect(m_library, &Library::changed, this, &Learning::changed);
    connect(m_outbox, &Outbox::changed, this, &Learning::changed);
    connect(m_online, &OnlineState::changed, this, &Learning::changed);
    connect(m_outbox, &Outbox::synced, this, &Learning::synced);
    // Slots on one signal run in the order they were connected, so the watch is updated and
    // `wordsChanged` goes out before the single property signals.
    connect(this, &Learning::changed, m_online, &OnlineState::keepWatch);
    // Sent on every change without a comparison: the words depend on counts, which can go from 1
    // to 2 while `hasPending` stays true.
    connect(this, &Learning::changed, this, &Learning::wordsChanged);
    connect(this, &Learning::changed, this, &Learning::tellChanges);
    connect(&appLang(), &AppLang::changed, this, &Learning::wordsChanged);
    // The baseline for the first comparison. It reads through the session, outbox and online
    // state, so it must come after they are made.
    m_shown = shown();
}

Learning::Shown Learning::shown() const {
    // Positional: the order must match the fields of `Shown`. Swapping two of the neighbouring
    // strings would still compile, but would emit the wrong signals.
    return Shown{ready(),     signedIn(),  offline(), hasPending(),    netReasonText(),
                 storeSlug(), storeName(), name(),    savedDataReset()};
}

void Learning::tellChanges() {
    const Shown now = shown();
    // The new snapshot is stored before any signal goes out, so a slot that causes another
    // `changed` compares against it and does not tell the same difference again.
    const Shown was = std::exchange(m_shown, now);
    if (now.ready != was.ready) {
        Q_EMIT readyChanged();
    }
    if (now.signedIn != was.signedIn) {
        Q_EMIT signedInChanged();
    }
    if (now.offline != was.offline) {
        Q_EMIT offlineChanged();
    }
    if (now.hasPending != was.hasPending) {
        Q_EMIT hasPendingChanged();
    }
    if (now.netReason != was.netReason) {
        Q_EMIT netReasonChanged();
    }
    if (now.storeSlug != was.storeSlug) {
        Q_EMIT storeSlugChanged();
    }
    if (now.storeName != was.storeName) {
        Q_EMIT storeNameChanged();
    }
    if (now.name != was.name) {
        Q_EMIT nameChanged();
    }
    if (now.savedDataReset != was.savedDataReset) {
        Q_EMIT savedDataResetChanged();
    }
}

Pending *Learning::logoutLater() {
    return later(m_session->logout());
}

Pending *Learning::coursesLater() {
    return later(m_library->courses(),
                 [](const QList<CourseCard> &cards) { return QVariant(toVariantList(cards)); });
}

Pending *Learning::outlineLater(int courseId) {
    return later(m_library->outline(courseId));
}

Pending *Learning::lessonLater(int lessonId, int courseId) {
    return later(m_library->lesson(lessonId, courseId));
}

Pending *Learning::logPracticeLater(int courseId, int minutes, const QString &note, const QString &kind,
                                    const QString &tool, int lessonId) {
    // An empty `kind` has to be replaced here, because passing it on would override the struct's
    // own default.
    Coursework::PracticeLog log{minutes, note, kind.isEmpty() ? u"manual"_s : kind, std::nullopt,
                                std::nullopt};
    if (!tool.isEmpty()) {
        log.tool = tool;
    }
    if (lessonId > 0) {
        log.lessonId = lessonId;
    }
    return later(m_work->logPractice(courseId, std::move(log)), [](std::optional<Progress> progress) {
        // An invalid QVariant arrives in QML as undefined, which is how a screen tells a queued
        // log from a saved one.
        return progress ? QVariant::fromValue(*progress) : QVariant();
    });
}

Pending *Learning::setGoalLater(int courseId, int days) {
    return later(m_work->setGoal(courseId, days));
}

Pending *Learning::quizLater(int quizId) {
    return later(m_work->quiz(quizId));
}

Pending *Learning::submitQuizLater(int quizId, const QVariantMap &answers) {
    using QuizResult = Coursework::QuizResult;
    // The lambda captures nothing and takes its values as parameters, since the coroutine keeps
    // copies of those across a suspension, while captures would die with the temporary lambda.
    // Throwing inside it also delivers the error through the task instead of out of this method.
    QCoro::Task<QuizResult> marking = [](Coursework *work, int id,
                                         QVariantMap given) -> QCoro::Task<QuizResult> {
        QList<QPair<int, int>> chosen;
        // The map iterates by text key, so question "10" comes before "2", and the answers are
        // passed on in that order.
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            bool questionOk = false;
            bool optionOk = false;
            const int question = it.key().toInt(&questionOk);
            const int option = it.value().toInt(&optionOk);
            if (!questionOk || !optionOk) {
                // A dropped answer would be marked wrong without the learner knowing why.
                throw ShapeError("a quiz answer is not a question id and an option index");
            }
            chosen.append({question, option});
        }
        QCoro::Task<QuizResult> submitting = work->submitQuiz(id, std::move(chosen));
        co_return co_await std::move(submitting);
    }(m_work, quizId, answers);
    return later(std::move(marking), [](const QuizResult &result) {
        return QVariant(QVariantMap{{u"score"_s, result.score}, {u"passed"_s, result.passed}});
    });
}

Pending *Learning::saveWorksheetLater(int lessonId, const QVariantMap &answers, bool done) {
    return later(m_work->saveWorksheet(lessonId, QJsonObject::fromVariantMap(answers), done),
                 [](bool stored) { return QVariant(stored); });
}

Pending *Learning::certificateLater(int courseId) {
    return later(m_work->certificate(courseId), [](const Coursework::CertificateAnswer &answer) {
        // A null pointer value shows in QML as null, where an empty QVariant would be undefined.
        // Both keys are present either way: an earned certificate gives its view with a null
        // `reason`.
        const QVariant none = QVariant::fromValue(nullptr);
        QVariantMap result;
        result.insert(u"certificate"_s, answer.view ? QVariant::fromValue(*answer.view) : none);
        result.insert(u"reason"_s, answer.reason ? QVariant(*answer.reason) : none);
        return QVariant(result);
    });
}
