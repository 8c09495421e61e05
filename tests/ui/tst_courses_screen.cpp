// The courses screen in the real app against the demo service: the learner's courses with
// their covers, the columns by width, pulling to refresh, the offline faces, a restart with
// the network away, the service's other answers and a language change.

#include "demo_service.h"
#include "i18n/i18n.h"
#include "scripted_server.h"
#include "store/saved_language.h"
#include "ui_fixture.h"
#include "views/pictures/pictures.h"

#include <QFile>
#include <QStandardPaths>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
const QStringList kTitles = {u"Spoken English for Everyday Confidence"_s,
                             u"Digital Marketing for Small Business"_s,
                             u"Practical Vastu for Homes and Plots"_s};

QList<QQuickItem *> shown(UiApp &app, const QString &name) {
    return shownItems(app.window->contentItem(), name);
}

QQuickItem *screen(UiApp &app) {
    return app.find(u"coursesScreen"_s);
}

QStringList titles(UiApp &app) {
    QStringList list;
    for (QQuickItem *title : shown(app, u"tileTitle"_s)) {
        list << title->property("text").toString();
    }
    return list;
}

bool coversReady(UiApp &app, int count) {
    const QList<QQuickItem *> covers = shown(app, u"coverPicture"_s);
    return covers.size() == count && std::all_of(covers.begin(), covers.end(), [](QQuickItem *cover) {
               return cover->property("phase").toString() == u"ready";
           });
}

// The three sample courses with their covers on screen.
bool catalogueShown(UiApp &app) {
    return app.shown() &&
           QTest::qWaitFor([&] { return titles(app) == kTitles && coversReady(app, 3); }, 15000);
}

QString text(UiApp &app, const QString &name) {
    return app.read(name, "text").toString();
}

// Drags the list down from near its top by `distance` points and lets go.
void pull(UiApp &app, int distance = 240) {
    QQuickItem *list = app.find(u"coursesList"_s);
    QVERIFY(list);
    QPoint at = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    QTest::mousePress(app.window, Qt::LeftButton, {}, at);
    for (int moved = 0; moved < distance; moved += 12) {
        at.ry() += 12;
        QTest::mouseMove(app.window, at, 8);
    }
    QTest::mouseRelease(app.window, Qt::LeftButton, {}, at, 8);
}

// Pictures go to this app's preference file (its app state hands the picture provider its
// store), from a fresh memory.
void picturesIn(UiApp &) {
    Pictures::forgetMemory();
}

// Every "lr." entry of one device's preferences, written into another's.
std::function<void(Preferences &)> copyOf(Preferences &from) {
    QList<std::pair<QString, QString>> texts;
    QList<std::pair<QString, QStringList>> lists;
    for (const QString &key : from.allKeys()) {
        try {
            texts.append({key, from.readString(key).value_or(QString())});
        } catch (const PreferenceError &) {
            lists.append({key, from.readStringList(key).value_or(QStringList())});
        }
    }
    return [texts, lists](Preferences &to) {
        for (const auto &[key, value] : texts) {
            to.writeString(key, value);
        }
        for (const auto &[key, value] : lists) {
            to.writeStringList(key, value);
        }
    };
}
} // namespace

class TestCoursesScreen : public QObject {
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_langPrefs;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
        const QString path = m_dir.filePath(u"i18n.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"hi":{"My courses":"मेरे कोर्स","Continue":"जारी रखें"}})");
        file.close();
        m_langPrefs = std::make_unique<Preferences>(m_dir.filePath(u"lang.sqlite"_s));
        await(initI18n(m_langPrefs.get(), path));
    }
    void cleanup() { await(setLang(u"en"_s, m_langPrefs.get())); }

    void signedInLearnerSeesTheirCoursesWithCovers() {
        UiApp app(m_service.base(), kToken);
        picturesIn(app);
        QVERIFY(catalogueShown(app));
        QCOMPARE(text(app, u"greeting"_s), u"Namaste, Asha Verma"_s);
        QCOMPARE(text(app, u"storeName"_s), u"Tavrino"_s);
        QCOMPARE(text(app, u"coursesHeading"_s), u"My courses"_s);
        QVERIFY(!app.find(u"offlineBanner"_s));
        // PNG and SVG covers alike.
        QStringList kinds;
        for (QQuickItem *cover : shown(app, u"coverPicture"_s)) {
            kinds << (cover->property("svg").toBool() ? u"svg"_s : u"raster"_s);
        }
        QCOMPARE(kinds, QStringList({u"raster"_s, u"svg"_s, u"raster"_s}));

        app.click(u"findMoreButton"_s);
        QTRY_COMPARE(app.launcher.opened, QStringList({m_service.base() + u"/store/tavrino/prospectus"_s}));
    }

    // 3 columns from 1100 points for the tiles (the list less 2 × 16), 2 from 700, else 1.
    void columnsFollowTheWidth() {
        UiApp app(m_service.base(), kToken);
        picturesIn(app);
        QVERIFY(catalogueShown(app));
        const struct {
            int available;
            int columns;
        } cases[] = {{699, 1}, {700, 2}, {1099, 2}, {1100, 3}, {420 - 32, 1}};
        for (const auto &c : cases) {
            app.resize(c.available + 32, 800);
            QTRY_COMPARE(screen(app)->property("columns").toInt(), c.columns);
            QTRY_VERIFY(titles(app).size() >= 1);
            QVERIFY(app.frame());
            // The tiles of the first row, side by side, each (available − 14 × (columns − 1)) / columns.
            QList<QQuickItem *> tiles = shown(app, u"courseTile"_s);
            const qreal width = (c.available - 14.0 * (c.columns - 1)) / c.columns;
            QSet<int> lefts;
            const qreal top = tiles.first()->mapToScene({0, 0}).y();
            for (QQuickItem *tile : tiles) {
                if (qAbs(tile->mapToScene({0, 0}).y() - top) < 1) {
                    lefts.insert(qRound(tile->mapToScene({0, 0}).x()));
                }
                QVERIFY2(qAbs(tile->width() - width) < 0.5, qPrintable(QString::number(c.available)));
            }
            QCOMPARE(lefts.size(), c.columns);
            QVERIFY(lefts.contains(16));
        }
    }

    // Pulled while the service is away: the saved list stays, under the offline banner.
    void pullingOfflineShowsTheSavedListWithTheBanner() {
        DemoService service;
        QVERIFY(service.start());
        UiApp app(service.base(), kToken);
        picturesIn(app);
        QVERIFY(catalogueShown(app));
        QObject *before = screen(app)->property("pending").value<QObject *>();
        service.stop();
        pull(app);
        QTRY_VERIFY_WITH_TIMEOUT(app.learning->offline(), 10000);
        QTRY_VERIFY(!screen(app)->property("_refreshing").toBool());
        QVERIFY(screen(app)->property("pending").value<QObject *>() != before);
        QCOMPARE(titles(app), kTitles);
        // The tiles are laid out afresh from the saved list; their covers come from the device.
        QTRY_VERIFY_WITH_TIMEOUT(coversReady(app, 3), 10000);
        QCOMPARE(text(app, u"offlineMessage"_s),
                 u"You are offline — showing what is saved on this device."_s);
        QVERIFY(!app.find(u"refreshIndicator"_s));
    }

    // Nothing saved and no service: the offline text and "Try again", which asks again.
    void offlineWithNothingSavedThenTryAgain() {
        DemoService service;
        QVERIFY(service.start());
        service.stop();
        UiApp app(service.base(), kToken);
        picturesIn(app);
        QVERIFY(app.shown());
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"tryAgainButton"_s), 10000);
        QCOMPARE(
            app.find(u"coursesError"_s)->findChild<QQuickItem *>(u"emptyText"_s)->property("text").toString(),
            u"You are offline and this has not been saved on this device yet."_s);
        QVERIFY(app.find(u"findMoreButton"_s));
        QVERIFY(titles(app).isEmpty());
        QVERIFY(app.find(u"offlineBanner"_s));

        QVERIFY(service.start());
        app.click(u"tryAgainButton"_s);
        QVERIFY(catalogueShown(app));
        QVERIFY(!app.find(u"tryAgainButton"_s));
        QTRY_VERIFY(!app.find(u"offlineBanner"_s));
    }

    // A new run with the network away shows the catalogue and the covers from the device.
    void restartOfflineShowsTheListAndCoversFromTheDevice() {
        DemoService service;
        QVERIFY(service.start());
        std::function<void(Preferences &)> saved;
        QStringList coverUrls;
        {
            UiApp first(service.base(), kToken);
            picturesIn(first);
            QVERIFY(catalogueShown(first));
            for (QQuickItem *cover : shown(first, u"coverPicture"_s)) {
                coverUrls << cover->property("url").toString();
            }
            // The covers are written to the store after they show.
            QTRY_VERIFY(std::all_of(coverUrls.begin(), coverUrls.end(), [&](const QString &url) {
                return first.prefs->readString(u"lr.img."_s + url).has_value();
            }));
            saved = copyOf(*first.prefs);
        }
        // A new run starts with nothing decoded: the toolkit keeps decoded pictures process-wide
        // and drops those no longer shown when a window closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete new QQuickWindow;
        service.stop();
        UiApp second(service.base(), kToken, saved);
        picturesIn(second);
        QVERIFY(catalogueShown(second));
        QVERIFY(second.learning->offline());
        QVERIFY(second.find(u"offlineBanner"_s));
        for (const QString &url : coverUrls) {
            QVERIFY2(Pictures::cached(url), qPrintable(url)); // read back from the store this run
        }
    }

    // The service's other answers: no courses, a refusal, a reply the app cannot read.
    void serviceFaces_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        QTest::newRow("no courses") << 200 << QByteArray(R"({"courses":[]})") << u"coursesEmpty"_s
                                    << u"You are not enrolled in any course yet."_s;
        QTest::newRow("refusal") << 403 << QByteArray(R"({"error":"Your access has ended."})")
                                 << u"coursesError"_s << u"Your access has ended."_s;
        QTest::newRow("unreadable") << 200 << QByteArray(R"({"courses":[7]})") << u"coursesError"_s
                                    << u"Something went wrong."_s;
    }
    void serviceFaces() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, face);
        QFETCH(QString, text);
        ScriptedServer server;
        server.reply("/api/v1/learning/me", 200,
                     R"({"customer":{"name":""},"store":{"slug":"tavrino","name":"Tavrino"}})");
        server.reply("/api/v1/learning/courses", status, reply);
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QTRY_VERIFY(app.find(face));
        QCOMPARE(app.find(face)->findChild<QQuickItem *>(u"emptyText"_s)->property("text").toString(), text);
        QCOMPARE(app.find(u"tryAgainButton"_s) != nullptr, face == u"coursesError");
        QVERIFY(app.find(u"findMoreButton"_s));
        // The learner's record is confirmed by its own request, which may answer after the list.
        QTRY_COMPARE(::text(app, u"greeting"_s), u"Welcome"_s);
    }

    // A language change redraws the texts and keeps the catalogue it has: no new request.
    void languageChangeKeepsTheCatalogue() {
        UiApp app(m_service.base(), kToken);
        picturesIn(app);
        QVERIFY(catalogueShown(app));
        QObject *pending = screen(app)->property("pending").value<QObject *>();
        await(setLang(u"hi"_s, m_langPrefs.get()));
        QCOMPARE(text(app, u"coursesHeading"_s), u"मेरे कोर्स"_s);
        QCOMPARE(shown(app, u"tileAction"_s).first()->property("text").toString(), u"जारी रखें"_s);
        QCOMPARE(screen(app)->property("pending").value<QObject *>(), pending);
        QCOMPARE(titles(app), kTitles);
    }
};

QTEST_MAIN(TestCoursesScreen)
#include "tst_courses_screen.moc"
