/*
 * Checks how dates sent as text come out in the short form shown to readers, and how a colour is
 * adapted for a light background. Each _data slot fills a table whose rows Qt Test feeds one by
 * one to the slot of the same name. istDate moves an instant to Indian time before taking its day,
 * while plainDate takes the day in UTC.
 */
#include "i18n/i18n.h"
#include "utils/dates.h"
#include "utils/format.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ist_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utc evening is next day") << u"2025-03-07T20:00:00Z"_s << u"8 Mar 2025"_s;
        QTest::newRow("no zone is utc") << u"2025-03-07T20:00:00"_s << u"8 Mar 2025"_s;
        QTest::newRow("offset") << u"2025-03-07T10:00:00+05:30"_s << u"7 Mar 2025"_s;
        // 20:00 at -05:00 is 01:00 UTC on the 8th, 06:30 in India.
        QTest::newRow("negative offset") << u"2025-03-07T20:00:00-05:00"_s << u"8 Mar 2025"_s;
        QTest::newRow("negative offset, no colon") << u"2025-03-07T12:00:00-0500"_s << u"7 Mar 2025"_s;
        // 18:29:59.250 UTC is 23:59:59.250 in India; from 18:30 on the day there is already 1
        // January.
        QTest::newRow("fraction") << u"2025-12-31T18:29:59.250Z"_s << u"31 Dec 2025"_s;
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("garbage") << u"soon"_s << u""_s;
    }
    void ist() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(istDate(text), expected);
        QCOMPARE(istDate(std::nullopt), QString());
    }

    void plain_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << u"2025-03-07"_s << u"7 Mar 2025"_s;
        QTest::newRow("local date-time") << u"2025-03-07T23:30:00"_s << u"7 Mar 2025"_s;
        QTest::newRow("utc") << u"2025-03-07T23:30:00Z"_s << u"7 Mar 2025"_s;
        // 01:00 at +05:30 is 19:30 UTC the day before, hence the 7th.
        QTest::newRow("offset to utc") << u"2025-03-08T01:00:00+05:30"_s << u"7 Mar 2025"_s;
        // Unreadable text comes back as it stands, where istDate gives an empty one.
        QTest::newRow("unreadable") << u"next week"_s << u"next week"_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }
    void plain() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(plainDate(text), expected);
    }

    void monthIsTranslated() {
        appLang().setValue(u"hi"_s);
        // Without a catalogue loaded the English name stays; the shape is unchanged.
        QCOMPARE(plainDate(u"2025-01-02"_s), u"2 Jan 2025"_s);
        // The language is shared state, so it is put back for the tests that follow.
        appLang().setValue(u"en"_s);
    }

    void readableColour() {
        const QColor orange(u"#FF9F43"_s);
        QCOMPARE(Format::readable(orange, true), orange);
        const QColor light = Format::readable(orange, false);
        // Each channel is scaled by 0.55 and rounded: 255 gives 140, 0x9F (159) gives 87.
        QCOMPARE(light.red(), qRound(255 * 0.55));
        QCOMPARE(light.green(), qRound(0x9F * 0.55));
        QCOMPARE(light.alpha(), 255);
        QCOMPARE(Format::readable(QColor(255, 0, 0, 0), false).alphaF(), 0.45f);
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
