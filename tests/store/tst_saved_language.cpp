// The learner's language kept in the preference store: read back at start-up, written when
// another is chosen, and the app root's keeper that saves the language menu's choices.
#include "i18n/i18n.h"
#include "store/preferences.h"
#include "store/saved_language.h"
#include "wait.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QString writeFile(const QTemporaryDir &dir, const QByteArray &content) {
    const QString path = dir.filePath(u"i18n.json"_s);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}
} // namespace

class TestSavedLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;

private Q_SLOTS:
    void init() {
        m_prefs = std::make_unique<Preferences>(
            m_dir.filePath(u"p%1.sqlite"_s.arg(QDateTime::currentMSecsSinceEpoch())));
        appLang().setValue(u"en"_s);
    }

    void savedLanguage_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known") << u"kok"_s << u"kok"_s;
        QTest::newRow("outside the table") << u"fr"_s << u"en"_s;
        QTest::newRow("empty") << u""_s << u"en"_s;
    }
    void savedLanguage() {
        QFETCH(QString, saved);
        QFETCH(QString, expected);
        await(m_prefs->setString(u"app_lang"_s, saved));
        await(initI18n(m_prefs.get(), writeFile(m_dir, "{}")));
        QCOMPARE(appLang().value(), expected);
        QCOMPARE(await(m_prefs->getString(u"app_lang"_s)), saved); // an unknown code is not rewritten
    }

    void setLangNotifiesThenSaves() {
        QSignalSpy spy(&appLang(), &AppLang::changed);
        await(setLang(u"ta"_s, m_prefs.get()));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(await(m_prefs->getString(u"app_lang"_s)), u"ta"_s);
        await(setLang(u"xx"_s, m_prefs.get()));
        QCOMPARE(appLang().value(), u"en"_s);
        QCOMPARE(await(m_prefs->getString(u"app_lang"_s)), u"en"_s);
    }

    // The root's keeper: the saved language at start-up, then each language chosen (as the
    // language menu chooses, without the store) saved; without a store English and nothing kept.
    void keeperRestoresThenSaves() {
        const PrefsSource store = [this]() -> QCoro::Task<Preferences *> { co_return m_prefs.get(); };
        await(m_prefs->setString(u"app_lang"_s, u"mr"_s));
        {
            SavedLanguage language(store);
            await(language.restore(writeFile(m_dir, "{}")));
            QCOMPARE(appLang().value(), u"mr"_s);
            setLang(u"bn"_s);
            QTRY_COMPARE(m_prefs->readString(u"app_lang"_s), std::optional<QString>(u"bn"_s));
        }
        setLang(u"ta"_s); // the keeper has gone: nothing more is saved
        QTest::qWait(50);
        QCOMPARE(m_prefs->readString(u"app_lang"_s), std::optional<QString>(u"bn"_s));

        appLang().setValue(u"en"_s);
        SavedLanguage unreachable([]() -> QCoro::Task<Preferences *> {
            throw PreferenceError("cannot open preferences");
            co_return nullptr;
        });
        await(unreachable.restore(writeFile(m_dir, "{}")));
        QCOMPARE(appLang().value(), u"en"_s);
        setLang(u"hi"_s);
        QCOMPARE(appLang().value(), u"hi"_s);
    }
};

QTEST_GUILESS_MAIN(TestSavedLanguage)
#include "tst_saved_language.moc"
