#include "worksheet_answers.h"

#include "api/api_exception.h"
#include "i18n/i18n.h"
#include "platform/url_launcher.h"
#include "qml_parts.h"
#include "sharing/links.h"
#include "store/within_limit.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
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

QString pdfOffline() {
    return tLater(u"The PDF needs the internet. Try again when you are online."_s);
}

// Whole numbers that a 64-bit integer holds exactly are written and stored as integers.
bool wholeInteger(double value) {
    return std::isfinite(value) && std::floor(value) == value && std::abs(value) < 1e15;
}

// Writes the PDF into the documents folder under `name`, or the first free name after it; the
// path, or empty when it cannot be written. A file of the same bytes is written over only once
// the new one is complete.
QString writePdf(const QString &name, const QByteArray &bytes) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return {};
    }
    const QString path = WorksheetAnswers::freePdfPath(folder, name, bytes);
    if (path.isEmpty()) {
        return {};
    }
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

// The digits of every script as ASCII digits, so that a learner writing in Devanagari or Bengali
// types their own; other characters are left for the number check to refuse.
QString asciiDigits(const QString &text) {
    QString plain = text;
    for (QChar &c : plain) {
        if (c.isDigit() && c.digitValue() >= 0 && c.unicode() >= 0x80) {
            c = QChar(u'0' + c.digitValue());
        }
    }
    return plain;
}

// A character that has no place in a file name: a separator or one a file system refuses, a
// control or direction character (which can hide the real extension), an unpaired surrogate.
// The joiners stay: Indic scripts need them to spell words.
bool unsafeInName(char32_t c) {
    if (c == U'\u200C' || c == U'\u200D') {
        return false;
    }
    if (c < 0x20 || c == 0x7F || (c < 0x80 && QStringView(u"/\\:*?\"<>|").contains(QChar(char16_t(c))))) {
        return true;
    }
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned ||
           category == QChar::Other_PrivateUse || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Names Windows keeps for devices, in any case and with any extension.
bool reservedName(const QString &base) {
    static const QRegularExpression reserved(u"^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(base).hasMatch();
}

// Cuts `text` to at most `limit` UTF-16 units at the end of a whole letter (a consonant keeps its
// vowel signs and a surrogate pair stays whole).
QString cutAtLetter(const QString &text, int limit) {
    if (text.size() <= limit) {
        return text;
    }
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    letters.setPosition(limit);
    if (!letters.isAtBoundary()) {
        letters.toPreviousBoundary();
    }
    return text.left(std::max<qsizetype>(0, letters.position()));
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
        return std::all_of(list.begin(), list.end(),
                           [](const QJsonValue &v) { return field::text(v).isEmpty(); });
    }
    return false;
}

QString WorksheetAnswers::firstText(const QJsonValue &answer) {
    if (answer.isDouble() && wholeInteger(answer.toDouble())) {
        return QString::number(qint64(answer.toDouble()));
    }
    return field::text(answer);
}

QJsonValue WorksheetAnswers::numberAnswer(const QString &text) {
    // Digits with an optional point and exponent, as a number keyboard or a paste gives them.
    static const QRegularExpression number(u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_s);
    const QString plain = asciiDigits(QString(text).remove(u',').trimmed());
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

bool WorksheetAnswers::isWrongNumber(const QString &text) {
    return !text.trimmed().isEmpty() && numberAnswer(text).isUndefined();
}

QString WorksheetAnswers::wrongNumberText() {
    return tLater(u"Write a number here, like 12 or 2.5 — or clear the field."_s);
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
        const int n = field::text(entry).toInt(&ok);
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
        entries.append(j < list.size() ? field::text(list.at(j)) : QString());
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

QString WorksheetAnswers::pdfFileName(const QString &title, const QString &num) {
    QString name;
    bool space = false;
    for (const char32_t c : title.toUcs4()) {
        if (unsafeInName(c)) {
            // A direction or other format mark goes; separators and the rest part words, as a
            // space would.
            space = space || (QChar::category(c) != QChar::Other_Format && !name.isEmpty());
            continue;
        }
        if (QChar::isSpace(c)) {
            space = !name.isEmpty();
            continue;
        }
        if (space) {
            name.append(u' ');
            space = false;
        }
        name.append(QString::fromUcs4(&c, 1));
    }
    // Words of dots alone ("..", ".") name folders, not a lesson.
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    words.removeIf([](const QString &word) { return word.count(u'.') == word.size(); });
    name = words.join(u' ');
    while (name.contains(u".."_s)) {
        name.replace(u".."_s, u"."_s);
    }
    // No hidden file, and no trailing dot or space, which Windows drops from a name.
    const auto trim = [&name] {
        while (!name.isEmpty() && (name.front() == u'.' || name.front() == u' ' || name.front() == u'-')) {
            name.remove(0, 1);
        }
        while (!name.isEmpty() && (name.back() == u'.' || name.back() == u' ')) {
            name.chop(1);
        }
    };
    trim();
    name = cutAtLetter(name, kMaxTitleInName);
    trim();
    if (!name.isEmpty() && !reservedName(name)) {
        return name + u".pdf"_s;
    }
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

QString WorksheetAnswers::freePdfPath(const QString &folder, const QString &name, const QByteArray &bytes) {
    const QDir dir(folder);
    const QString base = name.endsWith(u".pdf"_s) ? name.chopped(4) : name;
    for (int n = 1; n < 1000; ++n) {
        const QString candidate =
            dir.filePath(n == 1 ? name : u"%1 (%2).pdf"_s.arg(base, QString::number(n)));
        const QFileInfo info(candidate);
        if (!info.exists() && !info.isSymLink()) {
            return candidate;
        }
        // The same document saved again takes its old place; anything else keeps it.
        if (info.isFile() && !info.isSymLink() && info.size() == bytes.size()) {
            QFile existing(candidate);
            if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
                return candidate;
            }
        }
    }
    return {};
}

QString WorksheetAnswers::pdfSavedText() {
    return tLater(u"Saved as {name} in {folder}"_s);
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

void WorksheetAnswers::setTitle(const QString &title) {
    if (title != m_title) {
        m_title = title;
        Q_EMIT learningChanged();
    }
}

void WorksheetAnswers::setOpenWork(OpenWork *openWork) {
    if (openWork == m_openWork) {
        return;
    }
    if (m_openWork) {
        m_openWork->release(this);
    }
    m_openWork = openWork;
    updateHold();
    Q_EMIT learningChanged();
}

void WorksheetAnswers::setWorksheet(const Worksheet &worksheet) {
    m_worksheet = worksheet;
    m_questions.clear();
    QList<WorksheetQuestion> questions;
    try {
        questions = worksheet.questions();
    } catch (const ShapeError &) {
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
    readGivenNumbers();
    Q_EMIT worksheetChanged();
}

void WorksheetAnswers::readGivenNumbers() {
    if (m_started) {
        return;
    }
    m_wrong.clear();
    for (const QVariant &question : std::as_const(m_questions)) {
        const QVariantMap q = question.toMap();
        const QString key = q.value(u"key"_s).toString();
        if (q.value(u"type"_s).toString() != u"number" || !m_a.contains(key) || m_a.value(key).isDouble()) {
            continue;
        }
        // A draft saved with a text that was not a number yet: shown as it was typed, to mend.
        const QString text = firstText(m_a.value(key));
        if (isWrongNumber(text)) {
            m_wrong.insert(key, text);
            m_a.remove(key);
        }
    }
}

void WorksheetAnswers::setGivenAnswers(const QJsonObject &answers) {
    m_givenAnswers = answers;
    // The fields may be built before this object is complete: until then the working answers
    // follow what is given.
    if (!m_started) {
        m_a = answers;
        readGivenNumbers();
        Q_EMIT answersChanged();
        Q_EMIT stateChanged();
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
    updateHold();
    Q_EMIT answerChanged(key);
    Q_EMIT answersChanged();
    Q_EMIT stateChanged();
}

void WorksheetAnswers::setNumber(const QString &key, const QString &text) {
    if (isWrongNumber(text)) {
        m_wrong.insert(key, text);
    } else {
        m_wrong.remove(key);
    }
    set(key, numberAnswer(text));
}

QString WorksheetAnswers::numberError(const QString &key) const {
    return m_wrong.contains(key) ? t(wrongNumberText()) : QString();
}

QString WorksheetAnswers::firstTextOf(const QString &key) const {
    const auto wrong = m_wrong.constFind(key);
    return wrong != m_wrong.cend() ? *wrong : firstText(m_a.value(key));
}

QJsonObject WorksheetAnswers::draftAnswers() const {
    QJsonObject draft = m_a;
    for (auto it = m_wrong.cbegin(); it != m_wrong.cend(); ++it) {
        draft.insert(it.key(), it.value());
    }
    return draft;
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

void WorksheetAnswers::setUnsaved(bool unsaved) {
    if (unsaved != m_unsaved) {
        m_unsaved = unsaved;
        updateHold();
        Q_EMIT stateChanged();
    }
}

void WorksheetAnswers::updateHold() {
    if (!m_openWork) {
        return;
    }
    if (m_unsaved && !m_closing && m_learning) {
        if (!m_openWork->holds(this)) {
            m_openWork->hold(this, [self = QPointer<WorksheetAnswers>(this)]() -> QCoro::Task<> {
                return runClosingSave(self);
            });
        }
    } else {
        m_openWork->release(this);
    }
}

QCoro::Task<> WorksheetAnswers::saveBeforeClosing() {
    return runClosingSave(this);
}

namespace {
// A draft sent as Back sends it: 1 sent, 0 kept on the device by the store, -1 refused.
QCoro::Task<int> sendDraft(QPointer<Learning> learning, int lessonId, QJsonObject answers) {
    if (!learning) {
        co_return -1;
    }
    try {
        QCoro::Task<bool> saving = learning->work().saveWorksheet(lessonId, answers, false);
        const bool sent = co_await std::move(saving);
        co_return sent ? 1 : 0;
    } catch (...) {
        co_return -1;
    }
}
} // namespace

QCoro::Task<> WorksheetAnswers::runClosingSave(QPointer<WorksheetAnswers> self) {
    using namespace std::chrono;
    if (!self || !self->m_unsaved || !self->m_learning) {
        co_return;
    }
    const auto deadline = steady_clock::now() + self->m_closeLimit;
    // A save under way (Finish, Save draft, Back) answers first: this draft must not overtake
    // it, nor undo a finish.
    while (self && self->m_busy && steady_clock::now() < deadline) {
        co_await QCoro::sleepFor(milliseconds(50));
    }
    if (!self || !self->m_unsaved || !self->m_learning) {
        co_return;
    }
    QPointer<Learning> learning = self->m_learning;
    const int lessonId = self->m_lessonId;
    const QJsonObject answers = self->draftAnswers();
    const quint64 changes = self->m_changes;
    const bool wasBusy = self->m_busy;
    self->setBusy(true);

    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    std::optional<int> outcome;
    if (!wasBusy && left > milliseconds(0)) {
        QCoro::Task<int> sending = sendDraft(learning, lessonId, answers);
        QCoro::Task<std::optional<int>> waiting = withinLimit<int>(std::move(sending), left);
        outcome = co_await std::move(waiting);
    }
    bool kept = outcome && *outcome >= 0;
    if (!outcome && learning && learning->signedIn()) {
        // The service is slow or gone: the draft waits on the device for the next sync, as an
        // unreachable save would.
        learning->outbox().setWorksheetPending(lessonId,
                                               QJsonObject{{u"answers"_s, answers}, {u"done"_s, false}});
        QCoro::Task<bool> storing = learning->outbox().save();
        kept = co_await std::move(storing);
    }
    if (!self) {
        co_return;
    }
    if (kept && self->m_changes == changes) {
        self->setUnsaved(false);
    }
    if (!wasBusy) {
        self->setBusy(false);
    }
}

void WorksheetAnswers::save(bool finish) {
    if (!m_learning || m_busy) {
        return;
    }
    if (!valid()) {
        // Saving now would leave a typed text out: the field's own line says what to mend.
        Q_EMIT snack(t(wrongNumberText()));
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
        m_closing = true;
        updateHold();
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
    // A draft keeps what number fields hold as typed; a finish is offered only without any.
    const QJsonObject answers = finish ? self->m_a : self->draftAnswers();
    const quint64 changes = self->m_changes;
    QCoro::Task<bool> saving = self->m_learning->work().saveWorksheet(self->m_lessonId, answers, finish);
    std::optional<bool> sent;
    QString refusal;
    try {
        sent = co_await std::move(saving);
    } catch (const std::exception &e) {
        refusal = failureText(e);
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
            self->updateHold();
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
    if (!m_learning || !canExport()) {
        return;
    }
    setBusy(true);
    runPdf(this);
}

QCoro::Task<> WorksheetAnswers::runPdf(QPointer<WorksheetAnswers> self) {
    QPointer<Learning> learning = self->m_learning;
    const int lessonId = self->m_lessonId;
    const QString name = pdfFileName(self->m_title, self->m_worksheet.num());
    const bool saveFirst = self->m_unsaved;
    const QJsonObject answers = self->m_a;
    const bool done = self->m_done;
    const QString lang = appLang().value();
    // The app's launcher, from the engine that made this screen; none outside one.
    Links *links = QmlParts::find<Links>(qmlEngine(self));
    UrlLauncher *launcher = links ? links->launcher() : nullptr;

    QByteArray bytes;
    std::optional<QString> failure;
    try {
        if (saveFirst) {
            // The document is made from what the service holds; this answer is not shown.
            QCoro::Task<bool> saving = learning->work().saveWorksheet(lessonId, answers, done);
            co_await std::move(saving);
        }
        if (!learning) {
            throw std::runtime_error("the store is gone");
        }
        QCoro::Task<QByteArray> fetching = learning->work().worksheetPdf(lessonId, lang);
        bytes = co_await std::move(fetching);
    } catch (const ApiException &e) {
        failure = failureText(e);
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
    if (!failure && launcher) {
        try {
            QCoro::Task<bool> opening = launcher->open(QUrl::fromLocalFile(path));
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
        } else {
            const QFileInfo written(path);
            // In one pass, so that a brace in the name is never read as a placeholder.
            const QString text =
                t(pdfSavedText())
                    .replace(u"{name}"_s, u"%1"_s)
                    .replace(u"{folder}"_s, u"%2"_s)
                    .arg(written.fileName(), QDir::toNativeSeparators(written.absolutePath()));
            Q_EMIT self->pdfSaved(text, path);
        }
    }
    self->setBusy(false);
    self->ended(false, false);
}
