// The course views alone in a real window: the section block's folding, subtitles and icons,
// the course tile's texts and tags, the offline banner's states, the network picture's faces
// and its round corners.

#include "api/models.h"
#include "platform/url_launcher.h"
#include "view_host.h"
#include "views/pictures/pictures.h"
#include "wait.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVector4D>

using namespace Qt::StringLiterals;

namespace {
// Bad JSON ends the whole run at once. An empty object passed on instead could satisfy a row that
// expects little, such as one with no tags.
QJsonObject json(const QByteArray &text) {
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad JSON in the test: %s", text.constData());
    }
    return object;
}

QVariant section(const QByteArray &text) {
    return QVariant::fromValue(fromJson<Section>(json(text)));
}
QVariant card(const QByteArray &text) {
    return QVariant::fromValue(fromJson<CourseCard>(json(text)));
}

// A plain red picture. Its size is what the tests use: 64 x 28 for the height that follows from a
// width.
QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 40 x 10: blue, red and green from left to right (10, 20 and 10 wide).
QByteArray stripes() {
    QImage image(40, 10, QImage::Format_RGB32);
    // Filled with red first, so the 20 columns from 10 to 29 keep it when the ends are painted
    // over. The three colours let the tests tell from a single pixel which part of the picture is
    // on show.
    image.fill(Qt::red);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            image.setPixelColor(x, y, Qt::blue);
            image.setPixelColor(30 + x, y, Qt::green);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Its own size is 32 x 14, far smaller than the box it is shown in. A drawing rendered at that
// size and then enlarged can so be told from one rendered for the box.
const QByteArray kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="14"><rect width="32" height="14" fill="#B6F23D"/></svg>)";

// Compares icons by the last part of their address, so the folder they come from does not matter.
QString fileName(const QVariant &url) {
    return url.toUrl().fileName();
}

// An item of the course's support as the service sends it. With a null kind the field is left out
// entirely, which is not the same as an empty one.
QJsonObject supportItem(const char *app, const char *kind, const char *url) {
    QJsonObject item{{u"app"_s, QString::fromLatin1(app)},
                     {u"label"_s, u"Practise speaking"_s},
                     {u"app_name"_s, u"Vesk Bolo"_s},
                     {u"emoji"_s, u"🗣️"_s},
                     {u"url"_s, QString::fromLatin1(url)}};
    if (kind) {
        item.insert(u"kind"_s, QString::fromLatin1(kind));
    }
    return item;
}
} // namespace

// One picture server lasts for the whole class, and its list of requests grows from test to test.
// A test that counts loads has to compare the number before and after, not expect a fixed one.
class TestCourseViews : public QObject {
    Q_OBJECT

    ScriptedServer m_pictures;

    QString at(const QString &path) const { return m_pictures.base() + path; }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_pictures.reply("/a.png", ScriptedServer::Reply{200, png(64, 28), "image/png"});
        m_pictures.reply("/b.png", ScriptedServer::Reply{200, png(20, 20), "image/png"});
        m_pictures.reply("/c.svg", ScriptedServer::Reply{200, kSvg, "image/svg+xml"});
        // The answer says it is a picture and has status 200, so this one fails in decoding.
        // /missing.png has no entry here and fails earlier, in the request.
        m_pictures.reply("/broken.png", ScriptedServer::Reply{200, "not a picture", "image/png"});
        m_pictures.reply("/stripes.png", ScriptedServer::Reply{200, stripes(), "image/png"});
    }
    // Qt Test calls this before each test function and before each row of its data. Without it a
    // picture loaded by an earlier test would be ready at once, and the checks on loading would
    // depend on the order of the tests.
    void init() { Pictures::forgetMemory(); }

    // How a section starts (folded or not), its panel tint, title and subtitle.
    void sectionBlockFaces_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("outlineTint");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // A section without lessons is hidden. The test stops after that check, so the remaining
        // columns of this row are not looked at.
        QTest::newRow("no lessons") << QByteArray(R"({"title":"Empty","lessons":[]})") << false << false
                                    << false << u"Empty"_s << u"0 / 0 done"_s;
        // The upgrade note takes the place of the count. That lesson 2 is done changes nothing: a
        // section entirely outside the plan starts folded and tinted.
        QTest::newRow("all outside the plan, with an upgrade note")
            << QByteArray(R"({"title":"Pro","upgrade":"Upgrade to Pro.","lessons":[
                   {"id":1,"locked":"plan"},{"id":2,"locked":"plan","done":true}]})")
            << true << false << true << u"Pro"_s << u"🔒 Upgrade to Pro."_s;
        // Without a note the count is shown, here 0 of 1, while folding and tint stay as in the
        // row before.
        QTest::newRow("all outside the plan, no note")
            << QByteArray(R"({"title":"Pro","lessons":[{"id":1,"locked":"plan"}]})") << true << false << true
            << u"Pro"_s << u"0 / 1 done"_s;
        // Finished sections start folded as well, but without the tint, which is for sections
        // outside the plan.
        QTest::newRow("all done")
            << QByteArray(R"({"title":"Basics","lessons":[{"id":1,"done":true},{"id":2,"done":true}]})")
            << true << false << false << u"Basics"_s << u"2 / 2 done"_s;
        // One lesson left to do is enough to start unfolded. The core track's label, "Everyone",
        // does not appear in the subtitle.
        QTest::newRow("one unfinished, core track")
            << QByteArray(R"({"title":"Basics","track":"core","track_label":"Everyone",
                   "lessons":[{"id":1,"done":true},{"id":2}]})")
            << true << true << false << u"Basics"_s << u"1 / 2 done"_s;
        // Any other track adds its label to the count, and a section without a title is called
        // "Lessons". The lesson waiting for its date counts in the total of 3 and does not make
        // the section one outside the plan.
        QTest::newRow("another track, no title")
            << QByteArray(R"({"track":"business","track_label":"Business track",
                   "lessons":[{"id":1,"done":true},{"id":2},{"id":3,"locked":"drip"}]})")
            << true << true << false << u"Lessons"_s << u"1 / 3 done · Business track"_s;
        // The text "true" is not the value true, so the lesson counts as unfinished: 0 of 1, and
        // unfolded.
        QTest::newRow("done text is not the flag")
            << QByteArray(R"({"title":"T","lessons":[{"id":1,"done":"true"}]})") << true << true << false
            << u"T"_s << u"0 / 1 done"_s;
    }
    void sectionBlockFaces() {
        QFETCH(QByteArray, section);
        QFETCH(bool, shown);
        QFETCH(bool, expanded);
        QFETCH(bool, outlineTint);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        ViewHost host;
        QVERIFY(host.shown());
        // The fetched column hides the helper of the same name, so the helper is called with a
        // leading ::.
        QQuickItem *block = host.show(u"SectionBlock"_s, {{u"section"_s, ::section(section)}});
        QVERIFY(block);
        QCOMPARE(block->isVisible(), shown);
        if (!shown) {
            return;
        }
        QCOMPARE(block->property("expanded").toBool(), expanded);
        // Folding takes the rows away, so a folded block must have none and an unfolded one at
        // least one.
        QCOMPARE(ViewHost::children(block, u"lessonRow"_s).isEmpty(), !expanded);
        const QColor tint = block->property("tint").value<QColor>();
        QCOMPARE(tint == QColor(0x26324D), outlineTint); // the dark theme's outline
        QCOMPARE(block->property("title").toString(), title);
        QCOMPARE(ViewHost::child(block, u"sectionSubtitle"_s)->property("text").toString(), subtitle);
    }

    // Each lesson row: its icon and colour, its subtitle, its worksheet mark.
    void lessonRows() {
        ViewHost host;
        QVERIFY(host.shown());
        // The lessons are picked to set fields against each other: locked and done, done and with
        // a type, a date that is no date, minutes of 0, and worksheet fields that disagree or have
        // the wrong type.
        QQuickItem *block = host.show(u"SectionBlock"_s, {{u"section"_s, section(R"({"title":"S","lessons":[
            {"id":1,"title":"Drip","locked":"drip","unlock_on":"2025-03-07","minutes":5},
            {"id":2,"title":"Drip odd date","locked":"drip","unlock_on":"after Diwali"},
            {"id":3,"title":"Plan and done","locked":"plan","done":true,"minutes":3},
            {"id":4,"title":"Done","done":true,"type":"video","minutes":1},
            {"id":5,"title":"Video","type":"video","minutes":12,"has_worksheet":true,"worksheet":"done"},
            {"id":6,"title":"Pdf","type":"pdf","has_worksheet":true},
            {"id":7,"title":"Picture","type":"image","minutes":0,"worksheet":"done"},
            {"id":8,"title":"Text","type":"reading","has_worksheet":"true"}]})")}});
        QVERIFY(block);
        const QList<QQuickItem *> rows = ViewHost::children(block, u"lessonRow"_s);
        QCOMPARE(rows.size(), 8);
        struct Expect {
            const char *icon;
            QRgb colour;
            QString subtitle;
            QString tip;
        };
        const QRgb amber = 0xFFB23F, mint = 0x2BF0A0, orange = 0xFF9F43;
        // A lock wins over done, and done over the type: lesson 3 is both locked and done and
        // shows the lock, lesson 4 is a finished video and shows the check mark. The opening date
        // replaces the minutes, and a text that is no date is shown as it came. Zero minutes give
        // no subtitle. Without has_worksheet as a real true there is no mark, whatever `worksheet`
        // says, and a type without an icon of its own gets the article's.
        const Expect expected[] = {
            {"lock.svg", amber, u"Opens on 7 Mar 2025"_s, {}},
            {"lock.svg", amber, u"Opens on after Diwali"_s, {}},
            {"lock.svg", amber, u"3 min"_s, {}},
            {"check_circle.svg", mint, u"1 min"_s, {}},
            {"ondemand_video.svg", orange, u"12 min"_s, u"Worksheet finished"_s},
            {"picture_as_pdf.svg", orange, {}, u"Worksheet"_s},
            {"image.svg", orange, {}, {}},
            {"article.svg", orange, {}, {}},
        };
        for (int i = 0; i < rows.size(); ++i) {
            const QByteArray at = "row " + QByteArray::number(i + 1);
            QVERIFY2(fileName(rows[i]->property("glyph")) == QLatin1String(expected[i].icon), at);
            // QColor::rgb() gives the colour with its alpha set to FF. The table holds only red,
            // green and blue, so the alpha is added before comparing.
            QVERIFY2(rows[i]->property("iconColor").value<QColor>().rgb() ==
                         (0xFF000000 | expected[i].colour),
                     at);
            QVERIFY2(rows[i]->property("subtitle").toString() == expected[i].subtitle, at);
            QVERIFY2(rows[i]->property("worksheetTip").toString() == expected[i].tip, at);
        }

        // A tap reports the lesson, locked or not.
        QSignalSpy opened(block, SIGNAL(lessonOpened(QVariant)));
        // The third row is the lesson outside the plan. The block passes it on like any other;
        // refusing it is up to whoever receives the signal, as the course screen does with its
        // message.
        host.click(rows[2]);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().value<LessonRef>().id(), 3);
    }

    // The header folds and unfolds, by mouse and by keyboard.
    void sectionHeaderFolds() {
        ViewHost host;
        QVERIFY(host.shown());
        QQuickItem *block = host.show(u"SectionBlock"_s, {{u"section"_s, section(R"({"title":"S","lessons":[
            {"id":1,"title":"One"},{"id":2,"title":"Two"}]})")}});
        QVERIFY(block);
        QQuickItem *header = ViewHost::child(block, u"sectionHeader"_s);
        QVERIFY(header);
        // Two unfinished lessons, so the block starts unfolded and the first click has something
        // to fold.
        QCOMPARE(ViewHost::children(block, u"lessonRow"_s).size(), 2);
        host.click(header);
        QTRY_COMPARE(ViewHost::children(block, u"lessonRow"_s).size(), 0);
        // The key goes to the item with the active focus, so the header must have it before Space
        // is pressed.
        header->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(host.window, Qt::Key_Space);
        QTRY_COMPARE(ViewHost::children(block, u"lessonRow"_s).size(), 2);
    }

    void courseTileTexts_data() {
        // The action follows pct: 0 starts, 100 is done, anything between continues, and a
        // certificate wins over all of these. The percentage is the service's own and is not
        // worked out from the lessons: 3 of 8 would be 37.5%, yet the tile shows the 40 it was
        // given.
        QTest::addColumn<QByteArray>("course");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("not started")
            << QByteArray(R"({"title":"A","pct":0,"done":0,"total":8,"tier_label":"Basic"})")
            << u"Start learning"_s << u"0 / 8 lessons · 0%"_s << QStringList{u"tierChip"_s};
        QTest::newRow("under way") << QByteArray(
                                          R"({"title":"A","pct":40,"done":3,"total":8,"tier_label":"Plus",
                                              "track_label":"Homes"})")
                                   << u"Continue"_s << u"3 / 8 lessons · 40%"_s
                                   << QStringList{u"tierChip"_s, u"trackChip"_s};
        QTest::newRow("all done") << QByteArray(
                                         R"({"title":"A","pct":100,"done":8,"total":8,"tier_label":"Plus"})")
                                  << u"All lessons done"_s << u"8 / 8 lessons · 100%"_s
                                  << QStringList{u"tierChip"_s};
        QTest::newRow("certificate at 40")
            << QByteArray(R"({"title":"A","pct":40,"done":3,"total":8,"tier_label":"Pro",
                                                      "certificate":"VU-1"})")
            << u"Certificate earned"_s << u"3 / 8 lessons · 40%"_s
            << QStringList{u"tierChip"_s, u"certificateChip"_s};
        // Digits sent as a text are still read as a number here, unlike the done flag of a lesson.
        // Without a tier label the tile has no tier chip.
        QTest::newRow("pct as digits, no tier")
            << QByteArray(R"({"title":"A","pct":"75","done":6,"total":8})") << u"Continue"_s
            << u"6 / 8 lessons · 75%"_s << QStringList{};
    }
    void courseTileTexts() {
        QFETCH(QByteArray, course);
        QFETCH(QString, action);
        QFETCH(QString, progress);
        QFETCH(QStringList, tags);
        ViewHost host;
        QVERIFY(host.shown());
        QQuickItem *tile = host.show(u"CourseTile"_s, {{u"card"_s, card(course)}, {u"width"_s, 360}});
        QVERIFY(tile);
        QCOMPARE(ViewHost::child(tile, u"tileAction"_s)->property("text").toString(), action);
        QCOMPARE(ViewHost::child(tile, u"tileProgress"_s)->property("text").toString(), progress);
        // Tests both directions for the three chips: one that is listed must be there and one that
        // is not listed must be absent.
        for (const QString &tag : {u"tierChip"_s, u"trackChip"_s, u"certificateChip"_s}) {
            QVERIFY2((ViewHost::child(tile, tag) != nullptr) == tags.contains(tag), qPrintable(tag));
        }
        // No cover: the deep-green band with its book, 16:7 across the card.
        QQuickItem *placeholder = ViewHost::child(tile, u"coverPlaceholder"_s);
        QVERIFY(placeholder);
        QCOMPARE(placeholder->property("color").value<QColor>(), QColor(0x16260A));
        // The band is 2 narrower than the tile, so 358 x 7 / 16 = 156.6, which rounds to 157. Both
        // sides are rounded, as the layout need not give whole pixels.
        QCOMPARE(qRound(placeholder->height()), qRound((360 - 2) * 7.0 / 16));

        // The signal is given by its signature in text, the form that also works for signals
        // declared in QML, which have no C++ member to point to.
        QSignalSpy clicked(tile, SIGNAL(clicked()));
        host.click(tile);
        QCOMPARE(clicked.size(), 1);
    }

    // Where the learner stands with a worksheet, and what its button says.
    void worksheetCardTexts_data() {
        QTest::addColumn<QByteArray>("lesson");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("button");
        // The finished flag wins over the count: two of five answers are there, and the card still
        // does not call it a draft.
        QTest::newRow("finished, answers present")
            << QByteArray(R"({"id":1,"worksheet_answers":{"0":"a","1":2},"worksheet_done":true})")
            << u"📝 Worksheet · Finished"_s << u"Open worksheet"_s;
        // What counts is how many answers there are, not their numbers: the keys 0 and 3 make 2 of
        // 5.
        QTest::newRow("2 of 5 answered") << QByteArray(R"({"id":1,"worksheet_answers":{"0":"a","3":[1]}})")
                                         << u"📝 Worksheet · Draft saved · 2 / 5"_s << u"Continue worksheet"_s;
        // Answers that are a text and not an object count as none, so the card shows the number of
        // questions and offers to begin.
        QTest::newRow("not started") << QByteArray(R"({"id":1,"worksheet_answers":"none"})")
                                     << u"📝 Worksheet · 5 questions"_s << u"Fill in the worksheet"_s;
    }
    void worksheetCardTexts() {
        QFETCH(QByteArray, lesson);
        QFETCH(QString, heading);
        QFETCH(QString, button);
        ViewHost host;
        QVERIFY(host.shown());
        // The five questions are empty objects, since the card needs only how many there are.
        QQuickItem *card =
            host.show(u"WorksheetCard"_s,
                      {{u"lesson"_s, QVariant::fromValue(fromJson<Lesson>(json(lesson)))},
                       {u"worksheet"_s, QVariant::fromValue(fromJson<Worksheet>(json(
                                            R"({"aim":"Say it well.","questions":[{},{},{},{},{}]})")))}});
        QVERIFY(card);
        QCOMPARE(ViewHost::child(card, u"worksheetHeading"_s)->property("text").toString(), heading);
        QCOMPARE(ViewHost::child(card, u"worksheetButton"_s)->property("text").toString(), button);
    }

    // The practice card reports and opens the tool; the support panel's chips open
    // their items; every item opens its link (absolute on the service) whatever its kind.
    void supportItemsOpenTheirLinks() {
        ViewHost host;
        QVERIFY(host.shown());
        QQuickItem *practice =
            host.show(u"PracticeCard"_s, {{u"item"_s, QVariant::fromValue(SupportItem(supportItem(
                                                          "bolo", nullptr, "/static/apps/bolo/")))}});
        QVERIFY(practice);
        QCOMPARE(ViewHost::child(practice, u"practiceText"_s)->property("text").toString(),
                 u"<b>🛠️ Practise this lesson: </b>Practise speaking — 🗣️ Vesk Bolo"_s);
        QSignalSpy opened(practice, SIGNAL(opened()));
        host.click(ViewHost::child(practice, u"practiceButton"_s));
        QCOMPARE(opened.size(), 1);
        // The service sends a path without a host. It must be completed with the service's address
        // before it goes to the launcher, which may happen a moment after the click.
        QTRY_COMPARE(host.launcher.opened, QStringList({host.api.abs(u"/static/apps/bolo/"_s)}));

        // Two entries have the wrong type on purpose: the text among the items is dropped, which
        // leaves two chips, and a group that is no list is not shown at all. One of the other two
        // items has an empty app and an address that is already complete.
        QJsonObject support{
            {u"practise"_s, QJsonArray{supportItem("bolo", "app", "/a"), QJsonValue(u"not an item"_s),
                                       supportItem("", "link", "https://example.org/b")}},
            {u"business"_s, QJsonValue(u"not a list"_s)}};
        QQuickItem *panel = host.show(
            u"CourseSupportPanel"_s, {{u"support"_s, QVariant::fromValue(fromJson<CourseSupport>(support))}});
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QVERIFY(ViewHost::child(panel, u"practiseGroup"_s));
        QVERIFY(!ViewHost::child(panel, u"businessGroup"_s));
        const QList<QQuickItem *> chips = ViewHost::children(panel, u"supportChip"_s);
        QCOMPARE(chips.size(), 2);
        // The practice card's link is still in the list, so it is cleared to compare the chips'
        // links alone.
        host.launcher.opened.clear();
        host.click(chips[0]);
        host.click(chips[1]);
        // The path is completed with the service's address and the full address stays as it is.
        // The order is that of the clicks.
        QTRY_COMPARE(host.launcher.opened, QStringList({host.api.abs(u"/a"_s), u"https://example.org/b"_s}));

        // With no items in any group the panel hides itself, so a course without support shows no
        // empty frame.
        QQuickItem *empty =
            host.show(u"CourseSupportPanel"_s,
                      {{u"support"_s, QVariant::fromValue(fromJson<CourseSupport>(QJsonObject{}))}});
        QVERIFY(!empty->isVisible());
    }

    void offlineBanner_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("more"); // worksheet answers and practice wait too
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sendNow");
        // The waiting things are joined into one sentence, with a comma between the first ones and
        // "and" before the last. There is nothing to send now while offline, so the button is
        // absent although much is waiting.
        QTest::newRow("offline, 3 lessons and more waiting")
            << true << 3 << true
            << u"You are offline — showing what is saved on this device. 3 lessons, answers to 1 worksheet "
               u"and "
               "10 minutes of practice will be sent when you are back online."_s
            << false;
        QTest::newRow("offline, none waiting")
            << true << 0 << false << u"You are offline — showing what is saved on this device."_s << false;
        // Online, the sentence about the device is left out and the button appears. One lesson
        // takes the singular.
        QTest::newRow("online, 1 lesson waiting")
            << false << 1 << false << u"1 lesson will be sent when you are back online."_s << true;
        // The button does not depend on lessons: worksheet answers or practice that wait are
        // enough.
        QTest::newRow("online, answers and practice waiting")
            << false << 0 << true
            << u"answers to 1 worksheet and 10 minutes of practice will be sent when you are back online."_s
            << true;
        QTest::newRow("online, none waiting") << false << 0 << false << QString() << false;
    }
    void offlineBanner() {
        QFETCH(bool, offline);
        QFETCH(int, waiting);
        QFETCH(bool, more);
        QFETCH(QString, message);
        QFETCH(bool, sendNow);
        // Everything that waits counts: lessons, worksheet answers and practice.
        ViewHost host({}, [waiting, more](Preferences &prefs) {
            // Makes as many lesson ids as the row asks for: 1001, 1002 and 1003 for 3. For 0 an
            // empty list is written.
            QStringList ids;
            for (int i = 1; i <= waiting; ++i) {
                ids << QString::number(1000 + i);
            }
            prefs.writeStringList(u"lr.pending"_s, ids);
            if (more) {
                // One worksheet with one unsent answer, and one practice entry of 10 minutes.
                // These give the "1 worksheet" and "10 minutes" in the expected texts.
                prefs.writeString(u"lr.ws.pending"_s, uR"({"7":{"answers":{"0":"x"},"done":false}})"_s);
                prefs.writeString(u"lr.practice.pending"_s, uR"([{"minutes":10}])"_s);
            }
        });
        QVERIFY(host.shown());
        // A saved sign-in makes the restore ask the service, which cannot be reached.
        if (offline) {
            host.saveSignIn(u"t"_s);
        }
        // The session has to be restored before the banner is made: that is when the store finds
        // out whether the service can be reached.
        await(host.learning->session().init());
        QTRY_COMPARE(host.learning->offline(), offline);
        QQuickItem *banner = host.show(u"OfflineBanner"_s, {});
        QVERIFY(banner);
        QCOMPARE(banner->isVisible(), !message.isEmpty());
        if (message.isEmpty()) {
            // A hidden item could still keep its room in a column. The height of 0 makes sure that
            // the page does not show a gap.
            QCOMPARE(banner->implicitHeight(), 0.0);
            return;
        }
        QCOMPARE(ViewHost::child(banner, u"offlineMessage"_s)->property("text").toString(), message);
        QCOMPARE(ViewHost::child(banner, u"sendNowButton"_s) != nullptr, sendNow);
    }

    // The banner follows the store: going offline adds the first sentence and takes "Send now".
    void offlineBannerFollowsTheStore() {
        ViewHost host({}, [](Preferences &prefs) { prefs.writeStringList(u"lr.pending"_s, {u"1001"_s}); });
        QVERIFY(host.shown());
        // There is no saved sign-in here, so restoring asks nothing and the store starts online,
        // with the button on show.
        await(host.learning->session().init());
        QQuickItem *banner = host.show(u"OfflineBanner"_s, {});
        QVERIFY(ViewHost::child(banner, u"sendNowButton"_s));
        // The failing request is what turns the store to offline. Nothing is saved, so it ends in
        // an exception, which has to be caught for the test to go on.
        try {
            await(host.learning->library().courses());
        } catch (const ApiException &) {
            // Offline with nothing saved: expected.
        }
        QVERIFY(host.learning->offline());
        // Asked of the banner made before the failure, not of a new one: it has to change by
        // itself when the store does.
        QVERIFY(!ViewHost::child(banner, u"sendNowButton"_s));
        QVERIFY(ViewHost::child(banner, u"offlineMessage"_s)
                    ->property("text")
                    .toString()
                    .startsWith(u"You are offline — showing what is saved on this device. 1 lesson will"_s));
    }

    // Raster and SVG pictures from the service; the drawing is rendered at the size shown.
    void pictureShowsRasterAndSvg() {
        ViewHost host;
        QVERIFY(host.shown());
        // Only the width is given. The picture is 64 x 28, so at 320 it is five times as large and
        // 140 high.
        QQuickItem *raster = host.show(u"NetPicture"_s, {{u"url"_s, at(u"/a.png"_s)}, {u"width"_s, 320}});
        QVERIFY(raster);
        QTRY_COMPARE(raster->property("phase").toString(), u"ready"_s);
        // Unbounded height follows the picture's proportions.
        QCOMPARE(raster->implicitHeight(), 140.0);

        // Both sides are given here, and the picture is to fill the box with its edges cut off.
        QQuickItem *svg = host.show(u"NetPicture"_s, {{u"url"_s, at(u"/c.svg?v=1"_s)},
                                                      {u"fit"_s, 2 /* Image.PreserveAspectCrop */},
                                                      {u"width"_s, 300},
                                                      {u"height"_s, 120}});
        QVERIFY(svg);
        QTRY_COMPARE(svg->property("phase").toString(), u"ready"_s);
        QQuickItem *image = ViewHost::child(svg, u"pictureImage"_s);
        // The drawing is asked for at the size of the box, not at its own size.
        QCOMPARE(image->property("sourceSize").toSize(), QSize(300, 120));
        // Drawn large enough to cover 300x120 (the drawing is 32x14), not scaled up from 32x14.
        QCOMPARE(image->implicitWidth(), 300.0);
        // At a width of 300 the proportions of 32 x 14 give a height of 131.25. That covers the
        // 120 of the box, and the rest is cropped.
        QVERIFY(image->implicitHeight() >= 120);
    }

    // The loading box, and what shows when the picture cannot be had or decoded.
    void pictureLoadingAndFallBack() {
        SilentServer silent;
        // The silent load must end within the test: one still out when the window goes is
        // never answered, nor is its picture response freed.
        Pictures::setLimit(std::chrono::seconds(3));
        ViewHost host;
        QVERIFY(host.shown());
        QQuickItem *waiting =
            host.show(u"NetPicture"_s, {{u"url"_s, QString(silent.base() + u"/slow.png"_s)}});
        QVERIFY(waiting);
        QCOMPARE(waiting->property("phase").toString(), u"loading"_s);
        // No size is known before the picture arrives, so the box takes a fixed height in the
        // meantime.
        QCOMPARE(waiting->implicitHeight(), 120.0);
        QTRY_VERIFY(ViewHost::child(waiting, u"pictureLoading"_s));

        // A component with a height of its own, so that the view's height shows whether it was
        // used.
        QQmlComponent *fallback =
            host.component(R"(Rectangle { objectName: "fallBack"; implicitHeight: 40 })");
        // One address gives no picture and the other gives bytes that cannot be decoded. Both must
        // end in the same state.
        for (const QString &path : {u"/missing.png"_s, u"/broken.png"_s}) {
            QQuickItem *with = host.show(
                u"NetPicture"_s, {{u"url"_s, at(path)}, {u"fallback"_s, QVariant::fromValue(fallback)}});
            QQuickItem *without = host.show(u"NetPicture"_s, {{u"url"_s, at(path)}});
            QTRY_COMPARE(with->property("phase").toString(), u"failed"_s);
            QTRY_COMPARE(without->property("phase").toString(), u"failed"_s);
            QVERIFY(ViewHost::child(with, u"fallBack"_s));
            // The view takes the height of what stands in for the picture, and with nothing
            // standing in it takes no room at all. The 120 of the loading box must not remain.
            QCOMPARE(with->implicitHeight(), 40.0);
            QCOMPARE(without->implicitHeight(), 0.0);
            QVERIFY(!ViewHost::child(with, u"pictureLoading"_s));
        }
        // A failed load is not kept, so it cannot be handed to a later view as if it were a
        // picture.
        QVERIFY(!Pictures::cached(at(u"/missing.png"_s)));
        // The request that gets no answer ends by the limit of 3 seconds set above, which fits
        // within the default 5 seconds of this waiting check.
        QTRY_COMPARE(waiting->property("phase").toString(), u"failed"_s);
        // The limit is static and outlives this test, so it is raised again for the loads of the
        // tests that follow.
        Pictures::setLimit(std::chrono::seconds(25));
    }

    // A view made again for the same address shows the picture at once, without a new load;
    // a new address on a shown view loads that one.
    void pictureKeepsItsLoadForTheSameAddress() {
        ViewHost host;
        QVERIFY(host.shown());
        const QString a = at(u"/a.png"_s);
        // The query makes this address differ from the one in pictureShowsRasterAndSvg, while the
        // server still answers it from /c.svg.
        const QString svg = at(u"/c.svg?v=2"_s);
        for (const QString &url : {a, svg}) {
            const QVariantMap properties{
                {u"url"_s, url}, {u"width"_s, 200}, {u"height"_s, 90}, {u"fit"_s, 2}};
            QQuickItem *first = host.show(u"NetPicture"_s, properties);
            QTRY_COMPARE(first->property("phase").toString(), u"ready"_s);
            // Counted once the first view is ready, so its own load is included and any later rise
            // must come from the second view.
            const auto requests = m_pictures.requests().size();
            delete first;
            QQuickItem *again = host.show(u"NetPicture"_s, properties);
            // No waiting here: the second view must be ready as soon as it is made, without
            // passing through the loading state.
            QCOMPARE(again->property("phase").toString(), u"ready"_s);
            QVERIFY(!ViewHost::child(again, u"pictureLoading"_s));
            QCOMPARE(m_pictures.requests().size(), requests);
            delete again;
        }

        QQuickItem *picture = host.show(u"NetPicture"_s, {{u"url"_s, a}});
        QTRY_COMPARE(picture->property("phase").toString(), u"ready"_s);
        const auto before = m_pictures.requests().size();
        // /b.png has not been loaded in this test and init() emptied the memory, so the change has
        // to cost exactly one request.
        picture->setProperty("url", at(u"/b.png"_s));
        QTRY_COMPARE(picture->property("phase").toString(), u"ready"_s);
        QCOMPARE(m_pictures.requests().size(), before + 1);
        QCOMPARE(m_pictures.requests().last().path, QByteArray("/b.png"));
    }

    // With corner radii the picture is drawn cropped (or fitted) inside its round corners.
    void roundedPictureCropsAndMasks() {
        ViewHost host;
        QVERIFY(host.shown());
        // Where a corner is cut away the window shows through, so its colour is what the corner
        // pixels are compared with.
        const QColor page = host.window->color();
        // The first two radii are the top corners and the last two the bottom ones, as the pixels
        // below show. A height equal to the width forces the flat 40 x 10 picture to be either
        // cropped or fitted.
        const QVariantMap rounded{{u"url"_s, at(u"/stripes.png"_s)},
                                  {u"width"_s, 100},
                                  {u"height"_s, 100},
                                  {u"cornerRadii"_s, QVariant::fromValue(QVector4D(30, 30, 0, 0))}};
        QVariantMap cropped = rounded;
        cropped.insert(u"fit"_s, 2); // Image.PreserveAspectCrop
        QQuickItem *picture = host.show(u"NetPicture"_s, cropped);
        QTRY_COMPARE(picture->property("phase").toString(), u"ready"_s);
        QVERIFY(host.frame());
        QImage shot = host.window->grabWindow();
        // To cover 100 x 100 the picture grows tenfold to 400 x 100, and 150 is cut off on either
        // side. What is left comes from columns 15 to 25 of the original, which lie within the red
        // part.
        QCOMPARE(shot.pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(3, 50), QColor(Qt::red)); // the blue and green ends are cut off
        QCOMPARE(shot.pixelColor(3, 97), QColor(Qt::red)); // square bottom corners
        QCOMPARE(shot.pixelColor(97, 97), QColor(Qt::red));
        // With a radius of 30 the corner's circle has its centre at (30, 30). The point (2, 2) is
        // about 39.6 away from it and so lies outside the picture.
        QCOMPARE(shot.pixelColor(2, 2), page); // round top corners
        QCOMPARE(shot.pixelColor(97, 2), page);
        delete picture;

        picture = host.show(u"NetPicture"_s, rounded); // fitted: 100 x 25, centred
        QTRY_COMPARE(picture->property("phase").toString(), u"ready"_s);
        QVERIFY(host.frame());
        shot = host.window->grabWindow();
        // Fitted, the picture spans heights 37.5 to 62.5. At 50 the blue end covers the first 25
        // pixels and the green end the last 25, while a point at height 20 lies above the picture
        // and shows the window.
        QCOMPARE(shot.pixelColor(5, 50), QColor(Qt::blue));
        QCOMPARE(shot.pixelColor(95, 50), QColor(Qt::green));
        QCOMPARE(shot.pixelColor(50, 20), page);
    }
};

QTEST_MAIN(TestCourseViews)
#include "tst_course_views.moc"
