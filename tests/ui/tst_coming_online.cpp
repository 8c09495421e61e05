// Coming back online in the real app: work queued on the course screen while the service is
// away goes once it returns, with no navigation. The banner counts what waits and then goes,
// the course's counts follow, and one snack bar says what was sent.

#include "demo_service.h"
#include "ui_fixture.h"

#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
const QString kSpokenEnglish = u"Spoken English for Everyday Confidence"_s;

QList<QQuickItem *> shown(UiApp &app, const QString &name) {
    return shownItems(app.window->contentItem(), name);
}

// The text of the one banner on the top page; empty when it shows none.
QString bannerText(UiApp &app) {
    QObject *page = app.topPage();
    auto *item = qobject_cast<QQuickItem *>(page);
    if (!item) {
        return {};
    }
    const QList<QQuickItem *> banners = shownItems(item, u"offlineBanner"_s);
    return banners.size() == 1 ? banners.first()->property("message").toString() : QString();
}
} // namespace

class TestComingOnline : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void bannerGoesAndCountsFollow() {
        DemoService service;
        QVERIFY(service.start());
        UiApp app(service.base(), kToken);
        app.learning->online().setCheckDelays(200ms, 1s);
        QVERIFY(app.shown());
        QVERIFY(app.clickCourseTile(kSpokenEnglish));
        QTRY_COMPARE_WITH_TIMEOUT(app.read(u"courseProgress"_s, "text").toString(), u"4 / 10 lessons · 40%"_s,
                                  15000);

        service.stop();
        Learning &l = *app.learning;
        QCOMPARE(await(l.work().complete(1005)), Completion::queued);
        QVERIFY(!await(l.work().saveWorksheet(1002, QJsonObject{{u"1"_s, u"Yes"_s}}, false)));
        QCOMPARE(await(l.work().logPractice(101, {15, {}, u"manual"_s, std::nullopt, std::nullopt})),
                 std::nullopt);
        QTRY_COMPARE(
            bannerText(app),
            u"You are offline — showing what is saved on this device. 1 lesson, answers to 1 worksheet "
            "and 15 minutes of practice will be sent when you are back online."_s);
        // Read again from the device: the queued lesson counts in the course.
        QMetaObject::invokeMethod(app.topPage(), "_pull");
        QTRY_COMPARE(app.read(u"courseProgress"_s, "text").toString(), u"5 / 10 lessons · 50%"_s);

        QObject *page = app.topPage();
        const QVariant before = page->property("_f");
        QVERIFY(service.start());
        // Nobody navigates: the store notices, sends, and the screen reads again.
        QTRY_COMPARE_WITH_TIMEOUT(
            app.snackText(), u"1 lesson, answers to 1 worksheet and 15 minutes of practice sent."_s, 10000);
        QTRY_VERIFY(shown(app, u"offlineBanner"_s).isEmpty());
        QVERIFY(!l.offline());
        QVERIFY(!l.hasPending());
        QVERIFY(page->property("_f") != before); // read again from the service
        QTRY_COMPARE(app.read(u"courseProgress"_s, "text").toString(), u"5 / 10 lessons · 50%"_s);
        QCOMPARE(app.topPage(), page);
    }
};

QTEST_MAIN(TestComingOnline)
#include "tst_coming_online.moc"
