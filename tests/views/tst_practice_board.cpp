// The progress panel's rules without a window: the tiles and the goal choice, the day bars,
// their tooltips and the legend of each theme, counts in each language's plural form, how the
// practice dialog's fields are read and when it can be saved, which progress is shown as
// answers and new outlines come, and what goes to a loopback service and the snack bar each
// answer gets.

#include "device.h"
#include "i18n/i18n.h"
#include "scripted_server.h"
#include "store/preferences.h"
#include "store/saved_language.h"
#include "views/course/practice_board.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
Progress progressOf(const QByteArray &text) {
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad JSON in the test: %s", text.constData());
    }
    return fromJson<Progress>(object);
}

// The board of course 5 on a signed-in device of `server`.
struct Panel {
    explicit Panel(const QString &base) : device(base) {
        device.signIn();
        await(device.learning->session().init());
        board.setLearning(device.learning.get());
        board.setCourseId(5);
    }
    Device device;
    PracticeBoard board;
    QSignalSpy snacks{&board, &PracticeBoard::snack};
};

const QString kNetwork = u"Could not reach the server. Check your internet connection."_s;
const QString kQueued = u"Saved on this device — it will be sent when you are back online."_s;
} // namespace

class TestPracticeBoard : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(u"prefs.sqlite"_s));
        await(initI18n(m_prefs.get()));
    }

    // The week tile shows the goal as given; the drop-down selects it held to 1..7.
    void tilesAndGoalChoice_data() {
        QTest::addColumn<QByteArray>("progress");
        QTest::addColumn<QString>("week");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("met");
        QTest::newRow("goal missing") << QByteArray(R"({"week_days":2})") << u"2/5"_s << 5 << false;
        QTest::newRow("goal null") << QByteArray(R"({"week_days":2,"goal":null})") << u"2/5"_s << 5 << false;
        QTest::newRow("goal 0") << QByteArray(R"({"week_days":2,"goal":0,"week_met":true})") << u"2/0"_s << 1
                                << true;
        QTest::newRow("goal 9") << QByteArray(R"({"week_days":3,"goal":9})") << u"3/9"_s << 7 << false;
        QTest::newRow("goal as text")
            << QByteArray(R"({"week_days":"4","goal":"4","week_met":"true"})") << u"4/4"_s << 4 << false;
        QTest::newRow("nothing readable")
            << QByteArray(R"({"week_days":1.5,"goal":-2})") << u"0/-2"_s << 1 << false;
    }
    void tilesAndGoalChoice() {
        QFETCH(QByteArray, progress);
        QFETCH(QString, week);
        QFETCH(int, choice);
        QFETCH(bool, met);
        PracticeBoard board;
        board.setProgress(progressOf(progress));
        QCOMPARE(board.weekText(), week);
        QCOMPARE(board.goalChoice(), choice);
        QCOMPARE(board.weekMet(), met);
    }

    // The legend names the shades of the theme shown: practised days are the bright bars on
    // the dark theme and the dark ones on the light theme.
    void otherTilesAndLegend() {
        PracticeBoard board;
        QSignalSpy texts(&board, &PracticeBoard::textsChanged);
        board.setProgress(progressOf(R"({"streak":4,"best":"11","practice_minutes":95})"));
        QCOMPARE(board.streak(), 4);
        QCOMPARE(board.practiceMinutes(), 95);
        QVERIFY(board.dark());
        QCOMPARE(board.legend(), u"Bright: practised · Dim: studied · Best streak: 11"_s);
        texts.clear();
        board.setDark(false);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(board.legend(), u"Dark: practised · Light: studied · Best streak: 11"_s);
    }

    // Counts take each language's plural form: "1 day a week" in English, and Hindi's
    // singular for 0 and 1; the minutes tile's label follows its number.
    void countsInPluralForms_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("oneMinute");
        QTest::addColumn<QString>("manyMinutes");
        QTest::newRow("en") << u"en"_s
                            << QStringList{u"1 day a week"_s,  u"2 days a week"_s, u"3 days a week"_s,
                                           u"4 days a week"_s, u"5 days a week"_s, u"6 days a week"_s,
                                           u"7 days a week"_s}
                            << u"minute practised"_s << u"minutes practised"_s;
        QTest::newRow("te") << u"te"_s << QStringList{u"వారానికి 1 రోజు"_s,   u"వారానికి 2 రోజులు"_s, u"వారానికి 3 రోజులు"_s,
                                                      u"వారానికి 4 రోజులు"_s, u"వారానికి 5 రోజులు"_s, u"వారానికి 6 రోజులు"_s,
                                                      u"వారానికి 7 రోజులు"_s}
                            << u"నిమిషం సాధన"_s << u"నిమిషాల సాధన"_s;
    }
    void countsInPluralForms() {
        QFETCH(QString, lang);
        QFETCH(QStringList, choices);
        QFETCH(QString, oneMinute);
        QFETCH(QString, manyMinutes);
        await(setLang(lang, m_prefs.get()));
        const auto restore = qScopeGuard([this] { await(setLang(u"en"_s, m_prefs.get())); });
        PracticeBoard board;
        QStringList read;
        int value = 0;
        for (const QVariant &choice : board.goalChoices()) {
            QCOMPARE(choice.toMap().value(u"value"_s).toInt(), ++value);
            read << choice.toMap().value(u"text"_s).toString();
        }
        QCOMPARE(read, choices);
        board.setProgress(progressOf(R"({"practice_minutes":1})"));
        QCOMPARE(board.minutesLabel(), oneMinute);
        board.setProgress(progressOf(R"({"practice_minutes":25})"));
        QCOMPARE(board.minutesLabel(), manyMinutes);
    }

    // One bar per readable day, in order: its colour kind and its tooltip.
    void dayBars_data() {
        QTest::addColumn<QByteArray>("progress");
        QTest::addColumn<QStringList>("bars");
        QTest::newRow("last14 missing") << QByteArray("{}") << QStringList();
        QTest::newRow("last14 empty") << QByteArray(R"({"last14":[]})") << QStringList();
        QTest::newRow("last14 not a list")
            << QByteArray(R"({"last14":{"day":"2025-03-07"}})") << QStringList();
        QTest::newRow("kinds and tips")
            << QByteArray(R"({"last14":[
                   {"day":"2025-03-04","active":true,"practice":true,"minutes":25},
                   {"day":"2025-03-05","active":true,"minutes":0},
                   {"day":"2025-03-06","practice":true,"minutes":"15"},
                   {"day":"2025-03-07","active":"true","practice":1,"minutes":-5},
                   {"minutes":2.5}]})")
            << QStringList{u"practice|2025-03-04 · 25 min"_s, u"study|2025-03-05"_s,
                           u"practice|2025-03-06 · 15 min"_s, u"rest|2025-03-07"_s, u"rest|"_s};
        QTest::newRow("entries that are not objects skipped")
            << QByteArray(R"({"last14":[1,"2025-03-05",null,[],{"day":"2025-03-06","active":true}]})")
            << QStringList{u"study|2025-03-06"_s};
    }
    void dayBars() {
        QFETCH(QByteArray, progress);
        QFETCH(QStringList, bars);
        PracticeBoard board;
        board.setProgress(progressOf(progress));
        QStringList read;
        for (const QVariant &bar : board.bars()) {
            read << bar.toMap().value(u"kind"_s).toString() + u'|' + bar.toMap().value(u"tip"_s).toString();
        }
        QCOMPARE(read, bars);
    }

    // The minutes field read as a whole number, else 0; no range is imposed. Only a whole
    // number can be saved; a text that is not one says so, a blank field says nothing.
    void minutesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        QTest::newRow("empty") << u""_s << 0;
        QTest::newRow("blanks only") << u"   "_s << 0;
        QTest::newRow("blanks around") << u" 25 "_s << 25;
        QTest::newRow("tab and newline") << u"\t30\n"_s << 30;
        QTest::newRow("fraction") << u"2.5"_s << 0;
        QTest::newRow("word") << u"ten"_s << 0;
        QTest::newRow("negative") << u"-3"_s << -3;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("plus sign") << u"+7"_s << 7;
        QTest::newRow("sign alone") << u"-"_s << 0;
        QTest::newRow("inner blank") << u"1 5"_s << 0;
        QTest::newRow("unit after") << u"20min"_s << 0;
        QTest::newRow("too large for an int") << u"99999999999"_s << 0;
        QTest::newRow("Devanagari digits") << u"२५"_s << 25;
        QTest::newRow("Bengali digits") << u"৪০"_s << 40;
        QTest::newRow("superscript is no digit") << u"2²"_s << 0;
    }
    void minutesText() {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(PracticeBoard::minutesOf(text), minutes);
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        const bool blank = text.trimmed().isEmpty();
        const bool valid = minutes != 0 || tag == u"zero";
        QCOMPARE(PracticeBoard::minutesValid(text), valid);
        QCOMPARE(PracticeBoard::minutesError(text).isEmpty(), valid || blank);
        if (!valid && !blank) {
            QCOMPARE(PracticeBoard::minutesError(text), u"Write the minutes as a whole number, like 20."_s);
        }
    }

    void noteTrimmed() {
        QCOMPARE(PracticeBoard::noteOf(u"  scales in C, twice \n"_s), u"scales in C, twice"_s);
        QCOMPARE(PracticeBoard::noteOf(u" "_s), QString());
    }

    // The panel keeps its own copy: answers replace it, the same progress handed again keeps
    // it, and a different one from the course screen replaces it.
    void progressShown() {
        ScriptedServer server;
        server.reply("/api/v1/learning/course/5/goal", 200, R"({"progress":{"streak":1,"goal":6}})");
        Panel panel(server.base());
        PracticeBoard &board = panel.board;
        QSignalSpy shown(&board, &PracticeBoard::shownChanged);
        const Progress first = progressOf(R"({"streak":1,"goal":3})");
        board.setProgress(first);
        QCOMPARE(board.shown().json, first.json);

        const Progress fromService = progressOf(R"({"streak":1,"goal":6})");
        board.setGoal(6);
        QTRY_VERIFY(!board.busy());
        QVERIFY(panel.snacks.isEmpty());
        QCOMPARE(board.shown().json, fromService.json);
        QCOMPARE(board.goalChoice(), 6);

        board.setProgress(first); // the course screen rebuilt with the same outline
        QCOMPARE(board.shown().json, fromService.json);

        const Progress reloaded = progressOf(R"({"streak":2,"goal":6})");
        board.setProgress(reloaded);
        QCOMPARE(board.shown().json, reloaded.json);
        QCOMPARE(board.streak(), 2);
        QCOMPARE(shown.count(), 3);
    }

    // A log sent while a goal change is out: the controls stay off until both are answered.
    void busyUntilEveryAnswerIsIn() {
        ScriptedServer server;
        server.reply("/api/v1/learning/course/5/goal", 200, R"({"progress":{"goal":6}})");
        server.reply("/api/v1/learning/course/5/practice", 200,
                     R"({"progress":{"goal":6,"practice_minutes":9}})");
        server.delay("/api/v1/learning/course/5/practice", 400);
        Panel panel(server.base());
        panel.board.logPractice(u"9"_s, QString());
        panel.board.setGoal(6);
        QTRY_COMPARE(panel.board.goalChoice(), 6);
        QVERIFY(panel.board.busy());
        QTRY_VERIFY(!panel.board.busy());
        QCOMPARE(panel.board.practiceMinutes(), 9);
        QCOMPARE(panel.snacks.size(), 1); // "Practice logged"; the goal says nothing
    }

    // What is sent (the dialog's texts read as the dialog reads them), the controls off until
    // the answer is in, the snack bar of each answer, and whether the progress shown moves.
    void answers_data() {
        QTest::addColumn<bool>("goal");
        QTest::addColumn<int>("status"); // 0: the connection breaks off
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("replaced");
        const QByteArray progress = R"({"progress":{"week_days":2,"goal":4}})";
        const QByteArray none = R"({"ok":true})";
        QTest::newRow("goal taken") << true << 200 << progress << QString() << true;
        QTest::newRow("goal refused")
            << true << 400 << QByteArray(R"({"error":"Choose 1 to 7 days."})") << kNetwork << false;
        QTest::newRow("goal unreachable") << true << 0 << QByteArray() << kNetwork << false;
        QTest::newRow("goal answered without progress") << true << 200 << none << kNetwork << false;
        QTest::newRow("log taken") << false << 200 << progress << u"Practice logged"_s << true;
        QTest::newRow("log queued") << false << 0 << QByteArray() << kQueued << false;
        QTest::newRow("log refused") << false << 400
                                     << QByteArray(R"({"error":"Please keep the note to 300 characters."})")
                                     << u"Please keep the note to 300 characters."_s << false;
        QTest::newRow("log unreadable reply") << false << 200 << none << u"Something went wrong."_s << false;
    }
    void answers() {
        QFETCH(bool, goal);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, snack);
        QFETCH(bool, replaced);
        const QByteArray path =
            goal ? "/api/v1/learning/course/5/goal" : "/api/v1/learning/course/5/practice";
        ScriptedServer server;
        if (status == 0) {
            server.breakOff(path);
        } else {
            server.reply(path, status, reply);
        }
        Panel panel(server.base());
        PracticeBoard &board = panel.board;
        const Progress before = progressOf(R"({"week_days":1,"goal":5})");
        const Progress after = progressOf(R"({"week_days":2,"goal":4})");
        board.setProgress(before);
        QSignalSpy busy(&board, &PracticeBoard::busyChanged);
        if (goal) {
            board.setGoal(4);
        } else {
            board.logPractice(u" 25 "_s, u"  scales  "_s);
        }
        QVERIFY(board.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!board.busy(), 10000);
        QCOMPARE(busy.size(), 2);
        QCOMPARE(panel.snacks.size(), snack.isEmpty() ? 0 : 1);
        if (!snack.isEmpty()) {
            QCOMPARE(panel.snacks.first().first().toString(), snack);
        }
        QCOMPARE(board.shown().json, (replaced ? after : before).json);
        QCOMPARE(board.weekText(), replaced ? u"2/4"_s : u"1/5"_s);

        QList<QJsonObject> sent;
        for (const ScriptedServer::Request &r : server.requests()) {
            if (r.path.endsWith("/goal") || r.path.endsWith("/practice")) {
                QCOMPARE(r.path, path);
                sent << QJsonDocument::fromJson(r.body).object();
            }
        }
        QCOMPARE(sent.size(), 1);
        if (goal) {
            QCOMPARE(sent.first(), (QJsonObject{{u"days"_s, 4}}));
        } else {
            QCOMPARE(sent.first().value(u"minutes"_s), QJsonValue(25));
            QCOMPARE(sent.first().value(u"note"_s), QJsonValue(u"scales"_s));
            QCOMPARE(sent.first().value(u"kind"_s), QJsonValue(u"manual"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestPracticeBoard)
#include "tst_practice_board.moc"
