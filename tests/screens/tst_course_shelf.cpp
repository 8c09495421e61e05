// The courses screen's catalogue without a window, against a real loopback server: the face
// each answer gives, and the list that stays on screen while a reload, a pull or a failure runs.

#include "device.h"
#include "screens/course_shelf.h"
#include "scripted_server.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Each test scripts its answers under this path before it starts a load.
const QByteArray kCoursesPath = "/api/v1/learning/courses";
const QByteArray kTwoCourses = R"({"courses":[{"id":1,"title":"Vastu"},{"id":2,"title":"Spoken English"}]})";

// A signed-in device and the shelf that reads through it. The order of members matters: device is
// built first and destroyed last, so the learning object handed to the shelf as a raw pointer
// outlives it. The constructor asks for no catalogue, so a test can check the starting phase
// before it calls reload().
struct Screen {
    explicit Screen(const QString &base) : device(base) {
        device.signIn();
        shelf.setLearning(device.learning.get());
    }
    // Runs the event loop until the current load ends, or returns false after 5 seconds. It reads
    // pending() afresh at each check, so it follows a load that replaces an earlier one. pending()
    // must not be null here.
    bool settled() {
        return QTest::qWaitFor([this] { return !shelf.pending()->loading(); }, 5000);
    }
    QStringList titles() const {
        QStringList list;
        for (const QVariant &card : shelf.cards()) {
            list << card.value<CourseCard>().title();
        }
        return list;
    }
    Device device;
    CourseShelf shelf;
};
} // namespace

class TestCourseShelf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed in column order, and each type must match its QFETCH in faces().
    void faces_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<CourseShelf::Phase>("phase");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("error");
        QTest::newRow("courses") << 200 << kTwoCourses << CourseShelf::Phase::Courses
                                 << QStringList{u"Vastu"_s, u"Spoken English"_s} << QString();
        QTest::newRow("no courses") << 200 << QByteArray(R"({"courses":[]})") << CourseShelf::Phase::Empty
                                    << QStringList() << QString();
        QTest::newRow("refusal") << 403 << QByteArray(R"({"error":"Your access has ended."})")
                                 << CourseShelf::Phase::Error << QStringList() << u"Your access has ended."_s;
        // The status is 200 but the list holds the number 7 instead of an object, so success
        // depends on the body as well as the status. The answer carries no message, hence the
        // general text.
        QTest::newRow("unreadable") << 200 << QByteArray(R"({"courses":[7]})") << CourseShelf::Phase::Error
                                    << QStringList() << u"Something went wrong."_s;
    }
    void faces() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(CourseShelf::Phase, phase);
        QFETCH(QStringList, titles);
        QFETCH(QString, error);
        ScriptedServer server;
        server.reply(kCoursesPath, status, reply);
        // The server is declared before the screen, so it is still there while the screen is torn
        // down.
        Screen screen(server.base());
        QCOMPARE(screen.shelf.phase(), CourseShelf::Phase::Loading); // nothing asked yet
        screen.shelf.reload();
        QCOMPARE(screen.shelf.phase(), CourseShelf::Phase::Loading);
        QVERIFY(screen.settled());
        QCOMPARE(screen.shelf.phase(), phase);
        QCOMPARE(screen.titles(), titles);
        QCOMPARE(screen.shelf.errorText(), error);
    }

    // A pull keeps the list on screen, the ring turning, until the new one is in; a failed
    // reload shows its error, and "Try again" shows the progress indicator, not the old error.
    void theListStaysWhileAReloadRuns() {
        ScriptedServer server;
        server.reply(kCoursesPath, 200, kTwoCourses);
        Screen screen(server.base());
        screen.shelf.reload();
        QVERIFY(screen.settled());
        Pending *first = screen.shelf.pending();

        // Holds the answer back, so the checks after pull() see a load still in flight.
        server.delay(kCoursesPath, 300);
        server.reply(kCoursesPath, 200, R"({"courses":[{"id":3,"title":"Marketing"}]})");
        // Set up before pull() so that it counts both changes: on when the pull starts and off
        // when it ends, which makes the 2 below.
        QSignalSpy refreshing(&screen.shelf, &CourseShelf::refreshingChanged);
        screen.shelf.pull();
        QVERIFY(screen.shelf.pending() != first);
        QVERIFY(screen.shelf.refreshing());
        QCOMPARE(screen.shelf.phase(), CourseShelf::Phase::Courses);
        QCOMPARE(screen.titles(), QStringList({u"Vastu"_s, u"Spoken English"_s}));
        QVERIFY(screen.settled());
        QVERIFY(!screen.shelf.refreshing());
        QCOMPARE(refreshing.size(), 2);
        QCOMPARE(screen.titles(), QStringList{u"Marketing"_s});

        server.reply(kCoursesPath, 403, R"({"error":"Your access has ended."})");
        screen.shelf.reload();
        // The old list stays until the refusal arrives; only then do the cards go and the error
        // takes over.
        QCOMPARE(screen.shelf.phase(), CourseShelf::Phase::Courses);
        QVERIFY(screen.settled());
        QCOMPARE(screen.shelf.phase(), CourseShelf::Phase::Error);
        QVERIFY(screen.shelf.cards().isEmpty());

        server.reply(kCoursesPath, 200, kTwoCourses);
        screen.shelf.retry();
        // The failure emptied the list, so there is nothing to keep on screen and the phase is
        // Loading, unlike the reload above.
        QCOMPARE(screen.shelf.phase(), CourseShelf::Phase::Loading);
        QCOMPARE(screen.shelf.errorText(), QString());
        QVERIFY(screen.settled());
        QCOMPARE(screen.shelf.phase(), CourseShelf::Phase::Courses);
        QCOMPARE(screen.titles().size(), 2);
    }

    // Only the catalogue asked for last counts: an earlier one still out is dropped unseen.
    void aReplacedReloadIsDropped() {
        ScriptedServer server;
        server.reply(kCoursesPath, 200, R"({"courses":[]})");
        server.delay(kCoursesPath, 200);
        Screen screen(server.base());
        screen.shelf.reload();
        // A QPointer turns null when its object is deleted, so the test can watch the release
        // without owning the load; a raw pointer would dangle.
        QPointer<Pending> replaced = screen.shelf.pending();
        screen.shelf.reload();
        QTRY_VERIFY(!replaced); // released once nothing shows it
        QVERIFY(screen.settled());
        QCOMPARE(screen.shelf.phase(), CourseShelf::Phase::Empty);
    }
};

// Runs on a QCoreApplication: an event loop for the network and timers, with no display needed.
QTEST_GUILESS_MAIN(TestCourseShelf)
#include "tst_course_shelf.moc"
