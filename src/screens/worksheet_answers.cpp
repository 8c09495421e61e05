#include "worksheet_answers.h"

#include "api/api_exception.h"
#include "i18n/i18n.h"
#include "platform/url_launcher.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// A list question asks for a few entries; a wild count from the service must not build
// thousands of fields.
constexpr int kMaxEntries = 100;
// Room for a long worksheet number without nearing the file system's name limit.
constexpr int kMaxNumInName = 100;

QString somethingWrong() { return tLater(u"Something went wrong."_s); }
QString pdfOffline() { return tLater(u"The PDF needs the internet. Try again when you are online."_s); }

// Whole numbers that a 64-bit integer holds exactly are written and stored as integers.
bool wholeInteger(double value) { return std::isfinite(value) && std::floor(value) == value && std::abs(value) < 1e15; }

// Writes the PDF into the documents folder; the path, or empty when it cannot be written. The
// file is replaced only once the new one is complete.
QString writePdf(const QString &name, const QByteArray &bytes) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return {};
    }
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return {};
    }
    return file.commit() ? path : QString();
}
} // namespace

QString WorksheetAnswers::heading(const WorksheetQuestion &question) {
    return QString::number(qint64(question.i()) + 1) + u". "_s + question.q();
}

bool WorksheetAnswers::isEmpty(const QJsonValue &answer) {
    if (answer.isUndefined() || answer.isNull()) {
        return true;
    }
    if (answer.isString()) {
        return answer.toString().isEmpty();
    }
    if (answer.isArray()) {
        const QJsonArray list = answer.toArray();
        return std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return views::_s(v).isEmpty(); });
    }
    return false;
}

QString WorksheetAnswers::firstText(const QJsonValue &answer) {
    if (answer.isDouble() && wholeInteger(answer.toDouble())) {
        return QString::number(qint64(answer.toDouble()));
    }
    return views::_s(answer);
}

QJsonValue WorksheetAnswers::numberAnswer(const QString &text) {
    // Digits with an optional point and exponent, as a number keyboard or a paste gives them.
    static const QRegularExpression number(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
    const QString plain = QString(text).remove(u',').trimmed();
    if (plain.isEmpty() || !number.match(plain).hasMatch()) {
        return QJsonValue(QJsonValue::Undefined);
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // A number too large for a double has no JSON form: it is no answer.
    if (!ok || !std::isfinite(value)) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return wholeInteger(value) ? QJsonValue(qint64(value)) : QJsonValue(value);
}

bool WorksheetAnswers::chipSelected(const QJsonValue &stored, int value) {
    return stored.isDouble() && stored.toDouble() == double(value);
}

QJsonValue WorksheetAnswers::chipTapped(const QJsonValue &stored, int value) {
    return chipSelected(stored, value) ? QJsonValue(QJsonValue::Undefined) : QJsonValue(value);
}

QList<int> WorksheetAnswers::checkPositions(const QJsonValue &stored) {
    QList<int> positions;
    if (!stored.isArray()) {
        return positions;
    }
    for (const QJsonValue &entry : stored.toArray()) {
        if (entry.isDouble()) {
            const double v = entry.toDouble();
            positions.append(wholeInteger(v) && std::abs(v) <= 1e9 ? int(v) : -1);
            continue;
        }
        bool ok = false;
        const int n = views::_s(entry).toInt(&ok);
        positions.append(ok ? n : -1);
    }
    return positions;
}

QJsonArray WorksheetAnswers::checkToggled(const QJsonValue &stored, int position) {
    QList<int> set;
    for (int p : checkPositions(stored)) {
        if (p >= 0) {
            set.append(p);
        }
    }
    if (set.contains(position)) {
        set.removeAll(position);
    } else if (position >= 0) {
        set.append(position);
    }
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    QJsonArray list;
    for (int p : set) {
        list.append(p);
    }
    return list;
}

QStringList WorksheetAnswers::listEntries(const QJsonValue &stored, int n) {
    n = std::clamp(n, 0, kMaxEntries);
    const QJsonArray list = stored.isArray() ? stored.toArray() : QJsonArray();
    QStringList entries;
    entries.reserve(n);
    for (int j = 0; j < n; ++j) {
        entries.append(j < list.size() ? views::_s(list.at(j)) : QString());
    }
    return entries;
}

QJsonArray WorksheetAnswers::listChanged(const QJsonValue &stored, int n, int j, const QString &text) {
    QStringList entries = listEntries(stored, n);
    if (j >= 0 && j < entries.size()) {
        entries[j] = text;
    }
    return QJsonArray::fromStringList(entries);
}

QString WorksheetAnswers::pdfFileName(const QString &num) {
    QString safe;
    for (const QChar c : num) {
        // Letters with their marks (a Devanagari number keeps its vowel signs), digits, - _ .
        if (c.isLetterOrNumber() || c.isMark() || c == u'-' || c == u'_' || c == u'.') {
            safe.append(c);
        }
    }
    while (safe.contains(u".."_s)) {
        safe.replace(u".."_s, u"."_s);
    }
    const auto trimDots = [&safe] {
        while (safe.startsWith(u'.')) {
            safe.remove(0, 1);
        }
        while (safe.endsWith(u'.')) {
            safe.chop(1);
        }
    };
    trimDots();
    if (safe.size() > kMaxNumInName) {
        safe.truncate(kMaxNumInName);
        if (safe.back().isHighSurrogate()) {
            safe.chop(1);
        }
        trimDots();
    }
    return u"worksheet-"_s + safe + u".pdf"_s;
}

QString WorksheetAnswers::savedText(bool sent, bool finish) {
    if (!sent) {
        return tLater(u"Saved on this device — it will be sent when you are back online."_s);
    }
    return finish ? tLater(u"Worksheet finished"_s) : tLater(u"Worksheet saved"_s);
}

WorksheetAnswers::WorksheetAnswers(QObject *parent) : QObject(parent) {}

void WorksheetAnswers::setLearning(Learning *learning) {
    if (learning != m_learning) {
        m_learning = learning;
        Q_EMIT learningChanged();
    }
}

void WorksheetAnswers::setLessonId(int id) {
    if (id != m_lessonId) {
        m_lessonId = id;
        Q_EMIT learningChanged();
    }
}

void WorksheetAnswers::setWorksheet(const Worksheet &worksheet) {
    m_worksheet = worksheet;
    m_questions.clear();
    QList<WorksheetQuestion> questions;
    try {
        questions = worksheet.questions();
    } catch (const ViewError &) {
        // A worksheet whose questions cannot be read shows its title and aim alone.
    }
    for (const WorksheetQuestion &q : questions) {
        m_questions.append(QVariantMap{{u"key"_s, keyOf(q)},
                                       {u"heading"_s, heading(q)},
                                       {u"type"_s, q.type()},
                                       {u"opts"_s, q.opts()},
                                       {u"low"_s, q.low()},
                                       {u"high"_s, q.high()},
                                       {u"n"_s, std::clamp(q.n(), 0, kMaxEntries)}});
    }
    Q_EMIT worksheetChanged();
}

void WorksheetAnswers::setGivenAnswers(const QJsonObject &answers) {
    m_givenAnswers = answers;
    // The fields may be built before this object is complete: until then the working answers
    // follow what is given.
    if (!m_started) {
        m_a = answers;
        Q_EMIT answersChanged();
    }
    Q_EMIT givenChanged();
}

void WorksheetAnswers::setGivenDone(bool done) {
    if (done != m_givenDone) {
        m_givenDone = done;
        if (!m_started) {
            m_done = done;
            Q_EMIT stateChanged();
        }
        Q_EMIT givenChanged();
    }
}

void WorksheetAnswers::setShown(bool shown) {
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT shownChanged();
    }
}

void WorksheetAnswers::componentComplete() {
    if (m_started) {
        return;
    }
    // From here on the working answers are the screen's own (a copy: the lesson's map is never
    // changed here).
    m_started = true;
}

bool WorksheetAnswers::ticked(const QString &key, int position) const {
    return checkPositions(m_a.value(key)).contains(position);
}

void WorksheetAnswers::set(const QString &key, const QJsonValue &answer) {
    m_started = true;
    if (isEmpty(answer)) {
        m_a.remove(key);
    } else {
        m_a.insert(key, answer);
    }
    m_unsaved = true;
    ++m_changes;
    // Changed answers deserve a new try at saving them when the learner leaves.
    m_leaveRefused = false;
    Q_EMIT answerChanged(key);
    Q_EMIT answersChanged();
    Q_EMIT stateChanged();
}

QString WorksheetAnswers::fieldText(const QString &fieldKey, const QString &first) {
    const auto found = m_fields.constFind(fieldKey);
    if (found != m_fields.cend()) {
        return *found;
    }
    m_fields.insert(fieldKey, first);
    return first;
}

void WorksheetAnswers::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT stateChanged();
    }
}

void WorksheetAnswers::save(bool finish) {
    if (!m_learning || m_busy) {
        return;
    }
    setBusy(true);
    runSave(this, finish, false);
}

void WorksheetAnswers::leave() {
    if (m_busy) {
        m_leaveAfter = true;
        return;
    }
    if (!m_unsaved || m_leaveRefused || !m_learning) {
        Q_EMIT closeRequested();
        return;
    }
    setBusy(true);
    runSave(this, false, true);
}

void WorksheetAnswers::ended(bool refused, bool leaving) {
    if (!leaving && !m_leaveAfter) {
        return;
    }
    m_leaveAfter = false;
    if (refused) {
        // The refusal's message is on screen; the answers stay until the learner leaves again.
        m_leaveRefused = true;
        return;
    }
    leave();
}

QCoro::Task<> WorksheetAnswers::runSave(QPointer<WorksheetAnswers> self, bool finish, bool leaving) {
    const QJsonObject answers = self->m_a;
    const quint64 changes = self->m_changes;
    QCoro::Task<bool> saving = self->m_learning->saveWorksheet(self->m_lessonId, answers, finish);
    std::optional<bool> sent;
    QString refusal;
    try {
        sent = co_await std::move(saving);
    } catch (const ApiException &e) {
        refusal = e.message.isEmpty() ? somethingWrong() : e.message;
    } catch (const std::exception &) {
        refusal = somethingWrong();
    }
    if (!self) {
        co_return;
    }
    if (!self->m_shown) {
        self->setBusy(false);
        co_return;
    }
    if (sent) {
        // Answers changed while the request was out are still unsaved.
        if (self->m_changes == changes) {
            self->m_unsaved = false;
        }
        if (finish && !answers.isEmpty()) {
            self->m_done = true;
        }
        Q_EMIT self->snack(t(savedText(*sent, finish)));
    } else {
        Q_EMIT self->snack(t(refusal));
    }
    self->m_busy = false;
    Q_EMIT self->stateChanged();
    self->ended(!sent, leaving);
}

void WorksheetAnswers::exportPdf() {
    if (!m_learning || m_busy) {
        return;
    }
    setBusy(true);
    runPdf(this);
}

QCoro::Task<> WorksheetAnswers::runPdf(QPointer<WorksheetAnswers> self) {
    QPointer<Learning> learning = self->m_learning;
    const int lessonId = self->m_lessonId;
    const QString name = pdfFileName(self->m_worksheet.num());
    const bool saveFirst = self->m_unsaved;
    const QJsonObject answers = self->m_a;
    const bool done = self->m_done;
    const QString lang = appLang().value();

    QByteArray bytes;
    std::optional<QString> failure;
    try {
        if (saveFirst) {
            // The document is made from what the service holds; this answer is not shown.
            QCoro::Task<bool> saving = learning->saveWorksheet(lessonId, answers, done);
            co_await std::move(saving);
        }
        if (!learning) {
            throw std::runtime_error("the store is gone");
        }
        QCoro::Task<QByteArray> fetching = learning->worksheetPdf(lessonId, lang);
        bytes = co_await std::move(fetching);
    } catch (const ApiException &e) {
        failure = e.message.isEmpty() ? somethingWrong() : e.message;
    } catch (const std::exception &) {
        failure = pdfOffline();
    }

    QString path;
    if (!failure) {
        path = writePdf(name, bytes);
        if (path.isEmpty()) {
            failure = pdfOffline();
        }
    }
    bool opened = false;
    if (!failure) {
        try {
            QCoro::Task<bool> opening = UrlLauncher::current()->open(QUrl::fromLocalFile(path));
            opened = co_await std::move(opening);
        } catch (const std::exception &) {
            opened = false;
        }
    }
    if (!self) {
        co_return;
    }
    if (self->m_shown) {
        if (failure) {
            Q_EMIT self->snack(t(*failure));
        } else if (!opened) {
            Q_EMIT self->shareRequested(path, u"application/pdf"_s);
        }
    }
    self->setBusy(false);
    self->ended(false, false);
}
