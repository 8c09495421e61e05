#pragma once

#include "api/models.h"
#include "open_work.h"
#include "store/learning.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <qqmlintegration.h>

// The worksheet screen's state and rules: the working answers and the form each question type
// stores, the texts the fields start with (kept across rebuilds, as a field's own controller
// would), number fields whose text is not a number yet, saving a draft or the finished
// worksheet, the PDF export, and leaving with unsaved changes (by Back, or by the window
// closing). The screen's QML lays out the questions and binds to these.
class WorksheetAnswers : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Learning *learning READ learning WRITE setLearning NOTIFY learningChanged)
    Q_PROPERTY(int lessonId READ lessonId WRITE setLessonId NOTIFY learningChanged)
    // The lesson's title: the PDF is named after it.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY learningChanged)
    // Where unsaved answers are held, so that closing the window saves them as Back does.
    Q_PROPERTY(OpenWork *openWork READ openWork WRITE setOpenWork NOTIFY learningChanged)
    Q_PROPERTY(Worksheet worksheet READ worksheet WRITE setWorksheet NOTIFY worksheetChanged)
    // What the screen was made with: the working state follows it until the object is complete
    // or an answer changes, and is its own from then on.
    Q_PROPERTY(QJsonObject givenAnswers READ givenAnswers WRITE setGivenAnswers NOTIFY givenChanged)
    Q_PROPERTY(bool givenDone READ givenDone WRITE setGivenDone NOTIFY givenChanged)
    // Whether the screen is still on top: nothing is shown or changed after a wait otherwise.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

    // {key, heading, type, opts, low, high, n} per question, in order.
    Q_PROPERTY(QVariantList questions READ questions NOTIFY worksheetChanged)
    Q_PROPERTY(QJsonObject answers READ answers NOTIFY answersChanged)
    Q_PROPERTY(int count READ count NOTIFY answersChanged)
    Q_PROPERTY(bool done READ done NOTIFY stateChanged)
    Q_PROPERTY(bool unsaved READ unsaved NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // No number field holds a text that is not a number.
    Q_PROPERTY(bool valid READ valid NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY stateChanged)
    Q_PROPERTY(bool canExport READ canExport NOTIFY stateChanged)

public:
    // Question key: the decimal text of the question's number.
    static QString keyOf(const WorksheetQuestion &question) { return QString::number(question.i()); }
    // "3. What did you notice?" for the question numbered 2.
    static QString heading(const WorksheetQuestion &question);
    // The field key of entry `j` of a list question: "3.0", "3.1", ...
    static QString entryKey(const QString &key, int j) { return key + u'.' + QString::number(j); }

    // No value, the empty text, or a list whose every entry reads as the empty text. A text of
    // spaces is an answer.
    static bool isEmpty(const QJsonValue &answer);
    // The first text of a text, long or number field: empty for no answer, a whole number
    // without decimals (5.0 as "5"), anything else in its text form.
    static QString firstText(const QJsonValue &answer);
    // A number field's answer: the number read after removing every "," and trimming, the
    // digits of any script counting as their values; nothing (undefined) for an empty text or
    // one that is not a finite number.
    static QJsonValue numberAnswer(const QString &text);
    // A number field's text that is not blank and not a number: it must be mended (or
    // cleared) before the worksheet is saved by the learner's own hand.
    static bool isWrongNumber(const QString &text);
    // The line under such a field (English, translated where shown).
    static QString wrongNumberText();
    // Scale and choice chips: selected when the stored answer is that number; a tap selects it,
    // or, on the selected chip, removes the answer.
    static bool chipSelected(const QJsonValue &stored, int value);
    static QJsonValue chipTapped(const QJsonValue &stored, int value);
    // Check chips: the stored positions (integers as themselves, decimal texts read, anything
    // else -1); a non-list counts as none.
    static QList<int> checkPositions(const QJsonValue &stored);
    // The stored positions with `position` turned on or off, sorted, without repeats; positions
    // that match no option are not carried on.
    static QJsonArray checkToggled(const QJsonValue &stored, int position);
    // A list question's n entries from the stored answer: entry j is the stored list's j-th
    // entry in its text form, or the empty text.
    static QStringList listEntries(const QJsonValue &stored, int n);
    static QJsonArray listChanged(const QJsonValue &stored, int n, int j, const QString &text);

    // The PDF's file name: the lesson's title made safe for a file name ("<title>.pdf": no
    // separators or characters a file system refuses, no control or direction characters, no
    // "..", no leading dot, no reserved device name, at most kMaxTitleInName characters), or
    // when nothing of the title is left, "worksheet-<num>.pdf" with only the characters of
    // `num` that are safe in a file name.
    static QString pdfFileName(const QString &title, const QString &num);
    static constexpr int kMaxTitleInName = 72;
    // The path in `folder` to write `bytes` under `name`: the name itself when no file has it
    // or that file holds the same bytes, else "<base> (2).pdf", "<base> (3).pdf" and so on,
    // so that a different file is never replaced. Empty when every name up to 999 is taken.
    static QString freePdfPath(const QString &folder, const QString &name, const QByteArray &bytes);
    // The snack bar after the PDF is written and opened (English, translated where shown).
    static QString pdfSavedText();
    // The snack bar after a save (English, translated where shown): `sent` false when queued.
    static QString savedText(bool sent, bool finish);

    explicit WorksheetAnswers(QObject *parent = nullptr);

    Learning *learning() const { return m_learning; }
    void setLearning(Learning *learning);
    int lessonId() const { return m_lessonId; }
    void setLessonId(int id);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    OpenWork *openWork() const { return m_openWork; }
    void setOpenWork(OpenWork *openWork);
    // How long closing the window waits for the service before it keeps the draft on the
    // device instead.
    void setCloseLimit(std::chrono::milliseconds limit) { m_closeLimit = limit; }
    const Worksheet &worksheet() const { return m_worksheet; }
    void setWorksheet(const Worksheet &worksheet);
    const QJsonObject &givenAnswers() const { return m_givenAnswers; }
    void setGivenAnswers(const QJsonObject &answers);
    bool givenDone() const { return m_givenDone; }
    void setGivenDone(bool done);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    const QVariantList &questions() const { return m_questions; }
    const QJsonObject &answers() const { return m_a; }
    int count() const { return int(m_a.size()); }
    bool done() const { return m_done; }
    bool unsaved() const { return m_unsaved; }
    bool busy() const { return m_busy; }
    bool valid() const { return m_wrong.isEmpty(); }
    bool canSave() const { return !m_busy && valid(); }
    bool canFinish() const { return canSave() && !m_a.isEmpty(); }
    // The PDF saves unsaved answers first: not while one of them would be left out.
    bool canExport() const { return !m_busy && (valid() || !m_unsaved); }
    // What a draft saves: the answers, and the text of each number field that is not a number
    // yet as it was typed, so that nothing typed is lost.
    QJsonObject draftAnswers() const;

    // Stores `answer` under `key`, or removes the key when it is empty; marks a change.
    Q_INVOKABLE void set(const QString &key, const QJsonValue &answer);

    // For the fields and chips.
    Q_INVOKABLE QVariant answer(const QString &key) const { return m_a.value(key).toVariant(); }
    Q_INVOKABLE QString firstTextOf(const QString &key) const;
    Q_INVOKABLE bool selected(const QString &key, int value) const {
        return chipSelected(m_a.value(key), value);
    }
    Q_INVOKABLE bool ticked(const QString &key, int position) const;
    Q_INVOKABLE QStringList entries(const QString &key, int n) const {
        return listEntries(m_a.value(key), n);
    }
    Q_INVOKABLE void setText(const QString &key, const QString &text) { set(key, text); }
    // Stores the number; a text that is not one removes the answer and is kept as typed.
    Q_INVOKABLE void setNumber(const QString &key, const QString &text);
    // The line under the number field of `key`: empty while its text is blank or a number.
    Q_INVOKABLE QString numberError(const QString &key) const;
    Q_INVOKABLE void tapChip(const QString &key, int value) { set(key, chipTapped(m_a.value(key), value)); }
    Q_INVOKABLE void toggleCheck(const QString &key, int position) {
        set(key, checkToggled(m_a.value(key), position));
    }
    Q_INVOKABLE void setEntry(const QString &key, int n, int j, const QString &text) {
        set(key, listChanged(m_a.value(key), n, j, text));
    }
    // A field's text: the one it had when it was last built, else `first`, which it keeps.
    Q_INVOKABLE QString fieldText(const QString &fieldKey, const QString &first);
    Q_INVOKABLE void keepFieldText(const QString &fieldKey, const QString &text) {
        m_fields.insert(fieldKey, text);
    }

    // Saves the answers as a draft, or as finished; the outcome comes as `snack`. Not while a
    // number field holds a text that is not a number.
    Q_INVOKABLE void save(bool finish = false);
    // Saves unsaved answers first, fetches the PDF, writes it to the documents folder under a
    // free name and opens it (then `pdfSaved`); `shareRequested` when nothing opens it.
    Q_INVOKABLE void exportPdf();
    // Back: closes at once without unsaved changes; else saves a draft and closes once it is sent
    // or kept on the device. A refused save keeps the screen, with its message, and the next
    // Back leaves the answers behind.
    Q_INVOKABLE void leave();

    // What closing the window runs: a draft sent as Back sends it, or kept on the device when
    // the service does not answer within the close limit.
    QCoro::Task<> saveBeforeClosing();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void learningChanged();
    void worksheetChanged();
    void givenChanged();
    void shownChanged();
    void answersChanged();
    // The answer under `key` changed: the question's chips and entries read it again.
    void answerChanged(const QString &key);
    void stateChanged();
    // A snack bar to show, already translated.
    void snack(const QString &text);
    void closeRequested();
    void shareRequested(const QString &path, const QString &mimeType);
    // The PDF was written to `path` and opened: `text` says where (translated).
    void pdfSaved(const QString &text, const QString &path);

private:
    static QCoro::Task<> runSave(QPointer<WorksheetAnswers> self, bool finish, bool leaving);
    static QCoro::Task<> runPdf(QPointer<WorksheetAnswers> self);
    static QCoro::Task<> runClosingSave(QPointer<WorksheetAnswers> self);
    void setBusy(bool busy);
    void setUnsaved(bool unsaved);
    // Holds the closing save in `m_openWork` while there are unsaved answers, else releases it.
    void updateHold();
    // Given answers of number questions that are not numbers are kept as wrong texts.
    void readGivenNumbers();
    // Busy work has ended: leaving goes on if it was asked for, unless a save was refused.
    void ended(bool refused, bool leaving);

    QPointer<Learning> m_learning;
    int m_lessonId = 0;
    QString m_title;
    QPointer<OpenWork> m_openWork;
    std::chrono::milliseconds m_closeLimit{3000};
    // The screen has been asked to close: closing the window has nothing left to save.
    bool m_closing = false;
    Worksheet m_worksheet;
    QJsonObject m_givenAnswers;
    bool m_givenDone = false;
    bool m_shown = true;
    bool m_started = false;

    QVariantList m_questions;
    QJsonObject m_a;
    bool m_done = false;
    bool m_unsaved = false;
    bool m_busy = false;
    QHash<QString, QString> m_fields;
    // Number fields whose text is not a number: question key → the text as typed. Such a key
    // has no answer in m_a.
    QHash<QString, QString> m_wrong;
    // Counts answer changes, so a save knows whether the answers it sent are still the latest.
    quint64 m_changes = 0;
    // Back was pressed while other work ran: leaving goes on when it ends.
    bool m_leaveAfter = false;
    // A save on leaving was refused: the next Back closes without saving again.
    bool m_leaveRefused = false;
};
