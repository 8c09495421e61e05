// The learning loop by keyboard alone, in the real app against the demo service at the
// commonest laptop size: the catalogue, a course, a lesson far down its outline, Mark complete,
// the lesson before, its worksheet, the course's quiz answered and submitted, and back to the
// catalogue; every stop reached with Tab shows its ring and is scrolled into view, Enter
// activates, Escape and Alt+Left go back. With VU_SHOTS_DIR set, the stops are also saved as PNG.

#include "demo_service.h"
#include "screens/lesson_steps.h"
#include "ui_fixture.h"
#include "views/pictures/pictures.h"

#include <QAccessible>
#include <QStandardPaths>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
const QString kSpokenEnglish = u"Spoken English for Everyday Confidence"_s;
const QString kWeekOne = u"Week 1: Speak about your day"_s;

QString topName(UiApp &app) {
    QObject *page = app.topPage();
    return page ? page->objectName() : QString();
}

// The page on top is `name`, at rest, and has the keyboard focus inside it.
bool onPage(UiApp &app, const QString &name) {
    return QTest::qWaitFor([&] { return topName(app) == name && app.pageStill(); }, 10000);
}

// Presses Tab until the focused item passes `want`; null when `limit` presses found none.
QQuickItem *tabTo(UiApp &app, const std::function<bool(QQuickItem *)> &want, int limit = 120) {
    for (int i = 0; i < limit; ++i) {
        app.key(Qt::Key_Tab);
        QTest::qWait(5);
        QQuickItem *focused = app.window->activeFocusItem();
        if (focused && want(focused)) {
            return focused;
        }
    }
    return nullptr;
}
QQuickItem *tabToName(UiApp &app, const QString &name) {
    return tabTo(app, [&](QQuickItem *i) { return i->objectName() == name; });
}

// The ring of a focused control is on screen.
bool ringShown(QQuickItem *item) {
    if (!item) {
        return false;
    }
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == u"focusRing" && child->isVisible() && child->opacity() > 0) {
            return true;
        }
    }
    return false;
}

// The item shows whole inside the scrolling view that holds it, else inside the window.
bool inView(QQuickItem *item) {
    QQuickItem *view = item ? item->parentItem() : nullptr;
    while (view && !view->inherits("QQuickFlickable")) {
        view = view->parentItem();
    }
    if (!view) {
        view = item ? item->window()->contentItem() : nullptr;
    }
    if (!view) {
        return false;
    }
    const QRectF box = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
    return box.top() >= -0.5 && box.bottom() <= view->height() + 0.5;
}

// Focused, ringed and in view, after the scroll that brings it there.
bool shownFocused(UiApp &app, QQuickItem *item) {
    return item &&
           QTest::qWaitFor([&] { return item->hasActiveFocus() && ringShown(item) && inView(item); }, 2000) &&
           app.frame();
}

void shot(UiApp &app, const QString &name) {
    const QString dir = qEnvironmentVariable("VU_SHOTS_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QTest::qWait(300);
    app.frame();
    app.window->grabWindow().save(dir + u"/keyboard-"_s + name + u".png"_s);
}
} // namespace

class TestKeyboardWalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theLearningLoopByKeyboardAlone_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("dark 1366x768") << true << 1366 << 768;
        if (!qEnvironmentVariableIsEmpty("VU_SHOTS_DIR")) {
            QTest::newRow("light 1366x768") << false << 1366 << 768;
            QTest::newRow("dark 1920x1080") << true << 1920 << 1080;
            QTest::newRow("light 1920x1080") << false << 1920 << 1080;
        }
    }
    void theLearningLoopByKeyboardAlone() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(int, height);
        const QString suffix = u"%1-%2x%3%4"_s.arg(dark ? u"dark"_s : u"light"_s)
                                   .arg(width)
                                   .arg(height)
                                   .arg(qEnvironmentVariableIsEmpty("VU_SHOTS_LANG")
                                            ? QString()
                                            : u"-"_s + qEnvironmentVariable("VU_SHOTS_LANG"));
        DemoService service;
        QVERIFY(service.start());
        UiApp app(service.base(), kToken);
        QVERIFY(app.shown());
        app.resize(width, height);
        app.state->setThemeMode(dark ? AppState::Dark : AppState::Light);
        // The shots in another language too: the walk finds its stops by name, not by text.
        const QString lang = qEnvironmentVariable("VU_SHOTS_LANG");
        if (!lang.isEmpty()) {
            appLang().setValue(lang);
        }
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        QVERIFY(app.coursesSettled());

        // The catalogue: Tab to the course's card, ringed; Enter opens it.
        QQuickItem *tile = tabTo(app, [](QQuickItem *i) {
            return i->objectName() == u"courseTile" &&
                   i->property("card").value<CourseCard>().title() == kSpokenEnglish;
        });
        QVERIFY(shownFocused(app, tile));
        shot(app, u"01-course-card-"_s + suffix);
        app.key(Qt::Key_Return);
        QVERIFY(onPage(app, u"courseScreen"_s));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"courseHeader"_s), 10000);

        // The course: the filled "Continue" shows its ring; a lesson row in the last section,
        // below the fold, is scrolled into view when Tab reaches it.
        QQuickItem *resume = tabToName(app, u"resumeButton"_s);
        QVERIFY(shownFocused(app, resume));
        shot(app, u"02-filled-button-"_s + suffix);
        QQuickItem *row = tabTo(app, [](QQuickItem *i) {
            return i->objectName() == u"lessonRow" &&
                   i->property("modelData").toMap().value(u"title"_s) == kWeekOne;
        });
        QVERIFY(shownFocused(app, row));
        shot(app, u"03-lesson-row-"_s + suffix);
        app.key(Qt::Key_Enter);
        QVERIFY(onPage(app, u"lessonScreen"_s));
        QObject *steps = app.topPage()->property("steps").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(steps->property("phase").value<LessonSteps::Phase>(),
                                  LessonSteps::Phase::Lesson, 10000);
        QCOMPARE(steps->property("lessonTitle").toString(), kWeekOne);

        // The lesson's paragraphs are stops, read as paragraphs; then Mark complete.
        QQuickItem *paragraph = tabToName(app, u"paragraph"_s);
        QVERIFY(shownFocused(app, paragraph));
        QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(paragraph);
        QVERIFY(readable);
        QCOMPARE(readable->role(), QAccessible::Paragraph);
        QVERIFY(!readable->text(QAccessible::Name).isEmpty());
        shot(app, u"04-paragraph-"_s + suffix);
        QQuickItem *complete = tabToName(app, u"completeButton"_s);
        QVERIFY(shownFocused(app, complete));
        app.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(steps->property("lessonTitle").toString() != kWeekOne ||
                                     steps->property("mainAction").toString() != u"complete",
                                 10000);
        shot(app, u"05-marked-complete-"_s + suffix);

        // Moved on: Alt+Left is the lesson before. Then its worksheet by Enter, and Escape back
        // to the lesson.
        if (steps->property("lessonTitle").toString() != kWeekOne) {
            QTest::keyClick(app.window, Qt::Key_Left, Qt::AltModifier);
            QTRY_COMPARE_WITH_TIMEOUT(steps->property("lessonTitle").toString(), kWeekOne, 10000);
        }
        QTRY_COMPARE(steps->property("phase").value<LessonSteps::Phase>(), LessonSteps::Phase::Lesson);
        QQuickItem *worksheet = tabToName(app, u"worksheetButton"_s);
        QVERIFY(shownFocused(app, worksheet));
        app.key(Qt::Key_Return);
        QVERIFY(onPage(app, u"worksheetScreen"_s));
        app.key(Qt::Key_Escape);
        QVERIFY(onPage(app, u"lessonScreen"_s));

        // Escape: back to the course; its first quiz by Tab and Enter.
        app.key(Qt::Key_Escape);
        QVERIFY(onPage(app, u"courseScreen"_s));
        QQuickItem *quizRow = tabToName(app, u"quizRow"_s);
        QVERIFY(shownFocused(app, quizRow));
        app.key(Qt::Key_Return);
        QVERIFY(onPage(app, u"quizScreen"_s));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"submitButton"_s), 10000);

        // Each question's first choice by Enter, each one in view; then Submit by Enter.
        const int questions =
            shownItems(qobject_cast<QQuickItem *>(app.topPage()), u"questionPanel"_s).size();
        QVERIFY(questions > 0);
        for (int q = 0; q < questions; ++q) {
            QQuickItem *choice = tabTo(app, [](QQuickItem *i) {
                return i->objectName() == u"choice" && i->property("index").toInt() == 0 &&
                       !i->property("checked").toBool();
            });
            QVERIFY(shownFocused(app, choice));
            app.key(Qt::Key_Return);
            QTRY_VERIFY(choice->property("checked").toBool());
        }
        QQuickItem *submit = tabToName(app, u"submitButton"_s);
        QVERIFY(shownFocused(app, submit));
        shot(app, u"07-quiz-submit-"_s + suffix);
        app.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"resultView"_s), 10000);

        // Escape and Alt+Left: back to the course, then to the catalogue, where the card that
        // opened the course has the focus again.
        app.key(Qt::Key_Escape);
        QVERIFY(onPage(app, u"courseScreen"_s));
        QTest::keyClick(app.window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(onPage(app, u"coursesScreen"_s));
        QTRY_VERIFY(app.window->activeFocusItem() &&
                    app.window->activeFocusItem()->objectName() == u"courseTile"_s);
        appLang().setValue(u"en"_s);
    }

    // The earned certificate's "Certificate earned ›" on its card is a stop of its own: Enter
    // opens the certificate, not the course; Escape comes back.
    void certificateLinkOpensTheCertificate() {
        DemoService service;
        QVERIFY(service.start());
        UiApp app(service.base(), kToken);
        QVERIFY(app.shown());
        app.resize(1366, 768);
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        QVERIFY(app.coursesSettled());
        QQuickItem *link = tabToName(app, u"certificateLink"_s);
        QVERIFY(shownFocused(app, link));
        shot(app, u"06-certificate-link"_s);
        app.key(Qt::Key_Return);
        QVERIFY(onPage(app, u"certificateScreen"_s));
        QCOMPARE(app.topPage()->property("courseId").toInt(), 103);
        app.key(Qt::Key_Escape);
        QVERIFY(onPage(app, u"coursesScreen"_s));

        // A click on it does the same.
        QQuickItem *shownLink = nullptr;
        QTRY_VERIFY(app.coursesSettled());
        for (QQuickItem *l : shownItems(app.window->contentItem(), u"certificateLink"_s)) {
            if (l->isEnabled()) {
                shownLink = l;
            }
        }
        QVERIFY(shownLink);
        app.click(shownLink);
        QVERIFY(onPage(app, u"certificateScreen"_s));
    }
};

QTEST_MAIN(TestKeyboardWalk)
#include "tst_keyboard_walk.moc"
