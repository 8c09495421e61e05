// Where the window opens and what it remembers, on a real window and a real preference file.

#include "store/preferences.h"
#include "wait.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

using Frame = std::optional<WindowFrame>;
// Lets the optional frame travel in a QVariant, which the data tables below need for their Frame
// columns and for QFETCH.
Q_DECLARE_METATYPE(Frame)

class TestWindowPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row streams its values in column order: the saved frame, the usable area of the
    // screens, and the place expected for a preferred size of 1280x800 and a least size of
    // 400x480.
    void placement_data() {
        QTest::addColumn<Frame>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 0, 1366, 728); // 1366x768 less a taskbar
        const QRect wide(1366, 0, 1920, 1040);
        const QSize preferred(1280, 800);
        Q_UNUSED(preferred);
        // Centred across, x is (1366 - 1280) / 2 = 43; the height of 800 is cut to 728, so y is 0.
        QTest::newRow("first start on a laptop: shrunk to the screen, centred")
            << Frame{} << QList{laptop} << QRect(43, 0, 1280, 728);
        // Both sides fit, so x is (1920 - 1280) / 2 = 320 and y is (1040 - 800) / 2 = 120.
        QTest::newRow("first start on a wide screen: the preferred size, centred")
            << Frame{} << QList{QRect(0, 0, 1920, 1040)} << QRect(320, 120, 1280, 800);
        QTest::newRow("saved inside: kept")
            << Frame{WindowFrame{QRect(100, 50, 900, 600)}} << QList{laptop} << QRect(100, 50, 900, 600);
        // The size is kept and only the corner moves: 1366 - 800 = 566 and 728 - 500 = 228.
        QTest::newRow("saved hanging off the bottom right: moved in")
            << Frame{WindowFrame{QRect(900, 500, 800, 500)}} << QList{laptop} << QRect(566, 228, 800, 500);
        QTest::newRow("saved taller than the screen: shrunk")
            << Frame{WindowFrame{QRect(0, -40, 1280, 800)}} << QList{laptop} << QRect(0, 0, 1280, 728);
        QTest::newRow("saved on the second screen: stays there")
            << Frame{WindowFrame{QRect(1500, 100, 1000, 700)}} << QList{laptop, wide}
            << QRect(1500, 100, 1000, 700);
        // The saved x of 1500 lies past the only screen's width of 1366, so the saved size is
        // dropped along with the position.
        QTest::newRow("saved on a screen that is gone: the first start's place")
            << Frame{WindowFrame{QRect(1500, 100, 1000, 700)}} << QList{laptop} << QRect(43, 0, 1280, 728);
        QTest::newRow("saved smaller than the least size: grown to it")
            << Frame{WindowFrame{QRect(10, 10, 100, 100)}} << QList{laptop} << QRect(10, 10, 400, 480);
    }
    void placement() {
        QFETCH(Frame, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(placeWindow(saved, screens, QSize(1280, 800), QSize(400, 480)), expected);
    }

    void storedForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Frame>("expected");
        QTest::newRow("normal") << u"10 20 900 600 0"_s << Frame{WindowFrame{QRect(10, 20, 900, 600), false}};
        // A negative x is valid, as a screen can lie left of the first one; the last number, 1, is
        // the maximised state.
        QTest::newRow("maximised, left of the first screen")
            << u"-1300 0 1280 720 1"_s << Frame{WindowFrame{QRect(-1300, 0, 1280, 720), true}};
        QTest::newRow("empty") << u""_s << Frame{};
        QTest::newRow("four numbers") << u"10 20 900 600"_s << Frame{};
        QTest::newRow("no width") << u"10 20 0 600 0"_s << Frame{};
        QTest::newRow("a word") << u"10 20 wide 600 0"_s << Frame{};
        QTest::newRow("state not 0 or 1") << u"10 20 900 600 7"_s << Frame{};
        QTest::newRow("beyond any screen") << u"10 20 900000000 600 0"_s << Frame{};
    }
    void storedForm() {
        QFETCH(QString, text);
        QFETCH(Frame, expected);
        QCOMPARE(readWindowFrame(text), expected);
        // Only readable texts are written back, and the result must match the stored text exactly.
        if (expected) {
            QCOMPARE(windowFrameText(*expected), text);
        }
    }

    // A window moved and resized opens there on the next start, inside the screen.
    void remembersAcrossRuns() {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(u"prefs.sqlite"_s));
        // Both placements below get this same store, so the second can read what the first one
        // wrote.
        const auto source = [&prefs]() -> QCoro::Task<Preferences *> { co_return &prefs; };
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect moved(area.x() + 40, area.y() + 60, 700, 500);
        {
            // This scope destroys the first window and its placement before the second start,
            // which then has only the stored text to go by.
            WindowPlacement placement(source);
            await(placement.load());
            QWindow window;
            window.setMinimumSize(QSize(400, 480));
            placement.apply(&window, QSize(1280, 800));
            QVERIFY(area.contains(window.geometry()));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.setGeometry(moved);
            // Only the size is compared, because a window manager may choose another position.
            QTRY_COMPARE(window.geometry().size(), moved.size());
            // Written a moment after the changes stop, without waiting for the close.
            QTRY_VERIFY(prefs.readString(WindowPlacement::kKey).has_value());
            // The wait above accepts any stored value, even an early one, so a finished save comes
            // before the text is read.
            await(placement.save());
        }
        const auto stored = readWindowFrame(prefs.readString(WindowPlacement::kKey).value_or(QString()));
        // A failed check returns from the test here, so the frame is not dereferenced when there
        // is none.
        QVERIFY(stored);
        QCOMPARE(stored->rect.size(), moved.size());
        QVERIFY(!stored->maximized);

        WindowPlacement next(source);
        await(next.load());
        QWindow window;
        next.apply(&window, QSize(1280, 800));
        // Compared with the stored frame rather than the requested one, whose position may not
        // have been honoured.
        QCOMPARE(window.geometry(), stored->rect);
    }

    // Without a readable store the window still opens, at its first place.
    void opensWithoutAStore() {
        // The co_return is never reached, but it makes the lambda a coroutine, so the error
        // surfaces when the task is awaited and not at the call.
        WindowPlacement placement([]() -> QCoro::Task<Preferences *> {
            throw PreferenceError("no store");
            co_return nullptr;
        });
        // An exception escaping from this load, or from the save at the end, would fail the test.
        await(placement.load());
        QWindow window;
        placement.apply(&window, QSize(1280, 800));
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(window.geometry()));
        await(placement.save());
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
