// The learner signs in through the sign-in screen with the system's credential store, uses every
// screen against the demo service (catalogue, course saved for offline, practice and reminders,
// a lesson finished, its worksheet saved and exported, a quiz, a certificate, help, the family
// apps with their update and content), and signs out. Then every file under every folder the app
// writes is read byte by byte: neither the token nor the password may be in any of them, as
// UTF-8, UTF-16 or Base64 (the form pictures and any stored reply holding them would take).
// Every folder is moved under one temporary root first, so that the sweep reads all of them and
// nothing else.

#include "demo_service.h"
#include "family/vesk_content.h"
#include "family/vesk_link.h"
#include "family/vesk_profile.h"
#include "family/vesk_registry.h"
#include "family_page/vesk_apps_page.h"
#include "platform/keychain_credential_store.h"
#include "screens/lesson_steps.h"
#include "screens/quiz_answers.h"
#include "ui_fixture.h"
#include "updates/vesk_update.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QUuid>

namespace {
const QString kLogin = u"asha@tavrino.in"_s; // the demo learner
const QString kPassword = u"tavrino123"_s;
const QString kSpokenEnglish = u"Spoken English for Everyday Confidence"_s;
const QString kVastu = u"Practical Vastu for Homes and Plots"_s;
const QString kTokenKey = u"lr.token"_s;
const QString kSampleToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the sweep's own check looks for this one

struct Needle {
    QString what;
    QByteArray bytes;
};

// The forms a secret takes on disk: UTF-8, UTF-16 in both byte orders, and Base64 (both
// alphabets) at each of the three alignments a text can have inside a larger encoded value,
// without the edge characters that the neighbouring bytes share.
QList<Needle> formsOf(const QString &name, const QString &secret) {
    const QByteArray utf8 = secret.toUtf8();
    QByteArray le;
    QByteArray be;
    for (const QChar c : secret) {
        le += char(c.unicode() & 0xff);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xff);
    }
    QList<Needle> forms{
        {name + u" (UTF-8)"_s, utf8}, {name + u" (UTF-16LE)"_s, le}, {name + u" (UTF-16BE)"_s, be}};
    for (int shift = 0; shift < 3; ++shift) {
        QByteArray aligned = QByteArray(shift, '\0') + utf8;
        aligned.truncate(aligned.size() / 3 * 3);
        const QByteArray encoded = aligned.toBase64().mid(shift == 0 ? 0 : shift + 1);
        forms.append({name + u" (Base64, shift %1)"_s.arg(shift), encoded});
        QByteArray urlSafe = encoded;
        urlSafe.replace('+', '-').replace('/', '_');
        if (urlSafe != encoded) {
            forms.append({name + u" (Base64url, shift %1)"_s.arg(shift), urlSafe});
        }
    }
    return forms;
}

// Every occurrence of a needle in the regular files under `root`, as "file at offset: form";
// `files` counts the files read. A file that cannot be read counts as a hit: it could hide one.
QStringList sweep(const QString &root, const QList<Needle> &needles, int &files) {
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileInfo().isFile()) {
            continue; // a socket or a pipe holds nothing at rest
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (file.exists()) { // a journal gone between the listing and now is not a fault
                hits << path + u": cannot be read"_s;
            }
            continue;
        }
        const QByteArray bytes = file.readAll();
        ++files;
        for (const Needle &needle : needles) {
            for (qsizetype at = bytes.indexOf(needle.bytes); at >= 0;
                 at = bytes.indexOf(needle.bytes, at + 1)) {
                hits << u"%1 at offset %2: %3"_s.arg(path).arg(at).arg(needle.what);
            }
        }
    }
    return hits;
}

bool hasFiles(const QString &folder) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext();
}

QString topName(UiApp &app) {
    return app.topPage() ? app.topPage()->objectName() : QString();
}

// The page of that name on top, the stack at rest, and `ready` true.
bool onTop(
    UiApp &app, const QString &name, const std::function<bool()> &ready = [] { return true; }) {
    return QTest::qWaitFor([&] { return topName(app) == name && app.pageStill() && ready(); }, 15000);
}

bool courseShown(UiApp &app) {
    return onTop(app, u"courseScreen"_s,
                 [&] { return app.find(u"courseHeader"_s) && app.find(u"progressPanel"_s); });
}

bool lessonShown(UiApp &app, int position) {
    return onTop(app, u"lessonScreen"_s, [&] {
        QObject *steps = app.topPage()->property("steps").value<QObject *>();
        return steps && steps->property("position").toInt() == position &&
               steps->property("phase").value<LessonSteps::Phase>() != LessonSteps::Phase::Loading;
    });
}

void typeInto(UiApp &app, QQuickItem *field, const QString &text) {
    QVERIFY(field);
    field->forceActiveFocus();
    for (QChar c : text) {
        QTest::keyClick(app.window, c.toLatin1());
    }
}

QString snackOf(UiApp &app, const QString &bar) {
    QObject *snack = app.window->findChild<QObject *>(bar);
    return snack && snack->property("opened").toBool() ? snack->property("text").toString() : QString();
}

// Back to the page below by the app bar's back button.
bool back(UiApp &app, const QString &below) {
    app.click(u"backButton"_s);
    return onTop(app, below);
}
} // namespace

class TestSecretsSweep : public QObject {
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_root;

    QString under(const QString &name) const {
        const QString path = m_root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        // Started first: the service's own files are not the app's.
        QVERIFY(m_service.start());
        QVERIFY(m_root.isValid());
        qunsetenv("APPDATA");
        qputenv("HOME", under(u"home"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", under(u"config"_s).toUtf8());
        qputenv("XDG_CACHE_HOME", under(u"cache"_s).toUtf8());
        qputenv("TMPDIR", under(u"tmp"_s).toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }

    // The sweep itself: each form found where it was put, and a near miss not found.
    void sweepFindsEachForm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("hits");
        const QString token = kSampleToken;
        const QByteArray utf8 = token.toUtf8();
        const auto utf16 = [](const QString &text, bool little) {
            QByteArray out;
            for (const QChar c : text) {
                const char low = char(c.unicode() & 0xff);
                const char high = char(c.unicode() >> 8);
                out += little ? QByteArray{1, low} + high : QByteArray{1, high} + low;
            }
            return out;
        };
        QTest::newRow("in JSON") << QByteArray("{\"t\":\"") + utf8 + "\"}"
                                 << QStringList{u"at offset 6: token (UTF-8)"_s};
        // Between zero bytes, text in one byte order is also text in the other.
        QTest::newRow("UTF-16LE") << utf16(u'x' + token, true)
                                  << QStringList{u"at offset 2: token (UTF-16LE)"_s,
                                                 u"at offset 1: token (UTF-16BE)"_s};
        QTest::newRow("UTF-16BE") << utf16(u'x' + token, false)
                                  << QStringList{u"at offset 2: token (UTF-16BE)"_s};
        for (int shift = 0; shift < 3; ++shift) {
            // The encoded secret begins past the characters it shares with the bytes before it.
            QTest::addRow("Base64, %d bytes before", shift)
                << QByteArray(QByteArray(shift, 'a') + utf8 + "tail").toBase64()
                << QStringList{u"at offset %1: token (Base64, shift %2)"_s.arg(shift == 0 ? 0 : shift + 1)
                                   .arg(shift)};
        }
        QTest::newRow("near miss") << QByteArray("tvr_asha_5c1e9b27d4a84f04") << QStringList();
    }
    void sweepFindsEachForm() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, hits);
        QTemporaryDir dir;
        QFile file(dir.filePath(u"nested/value.bin"_s));
        QVERIFY(QDir().mkpath(dir.filePath(u"nested"_s)) && file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        int files = 0;
        const QStringList found = sweep(dir.path(), formsOf(u"token"_s, kSampleToken), files);
        QCOMPARE(files, 1);
        for (QString &hit : hits) {
            hit.prepend(file.fileName() + u' ');
        }
        QCOMPARE(found, hits);
    }

    void noSecretIsLeftOnDisk() {
        KeychainCredentialStore keyring(u"Vu Viduraze test "_s + QUuid::createUuid().toString());
        // The family link as the app's start makes it, with an installation of its own that the
        // update may replace, inside the swept root.
        auto app = std::make_unique<UiApp>(m_service.base(), std::nullopt,
                                           std::function<void(Preferences &)>(), &keyring,
                                           UiFamily{.service = m_service.base(),
                                                    .exe = under(u"install"_s) + u"/vu_viduraze"_s,
                                                    .shareLearner = true,
                                                    .refreshContent = true});
        QVERIFY(app->shown());

        // Sign-in through the screen.
        QTRY_VERIFY_WITH_TIMEOUT(app->find(u"loginField"_s), 5000);
        app->type(u"loginField"_s, kLogin);
        app->type(u"passwordField"_s, kPassword);
        app->click(u"signInButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(app->find(u"signedInFrame"_s), 10000);
        const QString token = app->api.token().value_or(QString());
        QVERIFY(!token.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(await(keyring.read(kTokenKey)).value_or(QString()), token, 10000);
        QVERIFY(app->coursesSettled());

        // The run's update check: the demo's newer build downloaded into the updates folder.
        QTRY_VERIFY_WITH_TIMEOUT(app->updates->ready(), 20000);

        // A course: saved for offline, a practice logged, the reminders saved.
        QVERIFY(app->clickCourseTile(kSpokenEnglish));
        QVERIFY(courseShown(*app));
        app->click(u"saveOfflineButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(app->find(u"savedButton"_s), 15000);
        app->click(u"logPracticeButton"_s);
        QTRY_VERIFY(app->read(u"minutesField"_s, "activeFocus").toBool());
        app->type(u"minutesField"_s, u"20"_s);
        app->type(u"noteField"_s, u"role play"_s);
        app->click(u"practiceSaveButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(app->snackText(), u"Practice logged"_s, 10000);
        // The dialog's overlay takes clicks until it has gone.
        QTRY_VERIFY(!app->find(u"minutesField"_s));
        app->click(u"remindersButton"_s);
        const auto sheet = [&] { return app->window->findChild<QObject *>(u"reminderSheet"_s); };
        QTRY_VERIFY_WITH_TIMEOUT(sheet() && sheet()->property("opened").toBool(), 5000);
        app->click(u"studyReminderSwitch"_s);
        app->click(u"reminderSaveButton"_s);
        QTRY_VERIFY(!app->window->findChild<QObject *>(u"reminderSheet"_s));
        QTRY_VERIFY(await(app->prefs->getString(u"lr.reminders"_s)).has_value());

        // "Continue" opens lesson 1005 of the open eight; finished, the screen moves on to 1006,
        // and on by Next to 1010, whose worksheet card sits below its text.
        app->click(u"resumeButton"_s);
        QVERIFY(lessonShown(*app, 4));
        app->click(u"completeButton"_s);
        QVERIFY(lessonShown(*app, 5));
        app->click(u"nextButton"_s);
        QVERIFY(lessonShown(*app, 6));
        app->click(u"nextButton"_s);
        QVERIFY(lessonShown(*app, 7));
        QTRY_VERIFY_WITH_TIMEOUT(app->find(u"worksheetButton"_s), 10000);
        app->find(u"worksheetButton"_s)->forceActiveFocus(Qt::TabFocusReason);
        app->key(Qt::Key_Space);

        // The worksheet: answers typed and saved, the PDF written to the documents folder.
        QVERIFY(onTop(*app, u"worksheetScreen"_s));
        typeInto(*app, shownItems(app->window->contentItem(), u"numberAnswer"_s).value(0), u"3"_s);
        typeInto(*app, shownItems(app->window->contentItem(), u"listEntry"_s).value(0), u"namaste"_s);
        app->click(shownItems(app->window->contentItem(), u"choiceChip"_s).value(0));
        app->click(u"saveDraftButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(snackOf(*app, u"worksheetSnackBar"_s), u"Worksheet saved"_s, 10000);
        app->click(u"pdfButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!app->launcher.opened.isEmpty(), 15000);
        const QString pdf = QUrl(app->launcher.opened.last()).toLocalFile();
        QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(pdf));
        QTRY_VERIFY(app->find(u"saveDraftButton"_s) && app->find(u"saveDraftButton"_s)->isEnabled());
        QVERIFY(back(*app, u"lessonScreen"_s));
        QVERIFY(back(*app, u"courseScreen"_s));
        QVERIFY(courseShown(*app));

        // A quiz, answered and submitted.
        QMetaObject::invokeMethod(app->find(u"courseList"_s), "positionViewAtEnd");
        QTRY_VERIFY(!shownItems(app->window->contentItem(), u"quizRow"_s).isEmpty());
        app->click(shownItems(app->window->contentItem(), u"quizRow"_s).first());
        QVERIFY(onTop(*app, u"quizScreen"_s));
        auto *quiz = app->topPage()->findChild<QuizAnswers *>();
        QVERIFY(quiz);
        QTRY_COMPARE_WITH_TIMEOUT(quiz->property("phase").value<QuizAnswers::Phase>(),
                                  QuizAnswers::Phase::Questions, 10000);
        const QList<int> answers{1, 2, 2, 1, 0};
        for (int question = 1; question <= answers.size(); ++question) {
            QMetaObject::invokeMethod(quiz, "choose", Q_ARG(int, question),
                                      Q_ARG(int, answers.at(question - 1)));
        }
        QMetaObject::invokeMethod(quiz, "submit");
        QTRY_COMPARE_WITH_TIMEOUT(quiz->property("phase").value<QuizAnswers::Phase>(),
                                  QuizAnswers::Phase::Result, 10000);
        app->click(shownItems(app->window->contentItem(), u"backToCourseButton"_s).value(0));
        QVERIFY(courseShown(*app));
        QVERIFY(back(*app, u"coursesScreen"_s));

        // The earned certificate of the Vastu course.
        QVERIFY(app->clickCourseTile(kVastu));
        QVERIFY(courseShown(*app));
        QMetaObject::invokeMethod(app->find(u"courseList"_s), "positionViewAtEnd");
        QTRY_VERIFY(app->find(u"certificateButton"_s));
        app->click(u"certificateButton"_s);
        QVERIFY(onTop(*app, u"certificateScreen"_s, [&] { return !app->find(u"certificateLoading"_s); }));
        QVERIFY(app->find(u"certificatePaper"_s));
        QVERIFY(back(*app, u"courseScreen"_s));
        QVERIFY(back(*app, u"coursesScreen"_s));

        // Help: a question answered by the service.
        app->click(u"veskHelpButton"_s);
        QVERIFY(
            onTop(*app, u"veskHelpPage"_s, [&] { return app->topPage()->property("_settled").toBool(); }));
        app->type(u"vesk-help-ask"_s, u"How do I learn offline?"_s);
        app->key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!shownItems(app->window->contentItem(), u"veskHelpSource"_s).isEmpty(),
                                 15000);
        QVERIFY(back(*app, u"coursesScreen"_s));

        // The family apps: the learner's details shared into the family's profile file.
        app->click(u"veskAppsButton"_s);
        QVERIFY(onTop(*app, u"veskAppsPage"_s, [&] { return app->find(u"veskConnectButton"_s) != nullptr; }));
        app->click(u"veskConnectButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(app->snackText(),
                                  u"Connected — your other VESK apps now have these details."_s, 10000);
        QVERIFY(back(*app, u"coursesScreen"_s));

        // Sign-out from the app bar: the token leaves the credential store too.
        app->click(u"signOutButton"_s);
        QObject *dialog = app->window->findChild<QObject *>(u"signOutDialog"_s);
        QTRY_VERIFY(dialog && dialog->property("opened").toBool());
        app->click(u"confirmSignOutButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(app->find(u"loginField"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!await(keyring.read(kTokenKey)), 10000);

        // Every folder the app writes lies under the root, and those the walk wrote to hold files.
        const QString content = app->content->dir();
        const QString updates = VeskUpdater::updatesDir();
        const QString profile = QFileInfo(*_windowsFile()).absolutePath();
        QStringList folders{app->dir.path(), content, updates, profile};
        for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
                                    QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation,
                                    QStandardPaths::ConfigLocation, QStandardPaths::GenericConfigLocation,
                                    QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation}) {
            folders << QStandardPaths::writableLocation(location);
        }
        folders << QFileInfo(pdf).absolutePath();
        for (const QString &folder : folders) {
            QVERIFY2(folder.startsWith(m_root.path() + u'/'), qPrintable(folder));
        }
        for (const QString &written : {app->dir.path(), content, updates, profile,
                                       QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
            QTRY_VERIFY2_WITH_TIMEOUT(hasFiles(written), qPrintable(written), 15000);
        }

        const QList<Needle> needles = formsOf(u"token"_s, token) + formsOf(u"password"_s, kPassword);
        // Once with the preference files open (their write-ahead logs beside them), once after the
        // app has gone and its files are closed.
        app->drain();
        int files = 0;
        QStringList hits = sweep(m_root.path(), needles, files);
        app->dir.setAutoRemove(false); // the preference file outlives the app, as on a device
        app.reset();
        hits += sweep(m_root.path(), needles, files);
        QVERIFY2(hits.isEmpty(), qPrintable(hits.join(u'\n')));
        qInfo("%d files read", files);
    }
};

QTEST_MAIN(TestSecretsSweep)
#include "tst_secrets_sweep.moc"
