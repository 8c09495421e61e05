// The app's start-up path as main() runs it, up to the first frame of the sign-in screen.
// Only the credential store and the preference file are private to the run, so that every
// start sees a first-time learner.

#include "app_state.h"
#include "first_frame.h"
#include "i18n/i18n.h"
#include "platform/credential_store.h"
#include "store/preferences.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>

Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(u"prefs.sqlite"_s));
    QCoro::waitFor(initI18n(&prefs));

    auto client = makeClient();
    Api api(client.get(), u"http://127.0.0.1:9"_s);
    MemoryCredentialStore credentials;
    Learning learning(&api, &credentials, [&]() -> QCoro::Task<Preferences *> { co_return &prefs; });
    AppState state(&learning);
    AppState::provide(&state);

    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    reportFirstFrame(window, [window] {
        auto *field = window->findChild<QQuickItem *>(u"loginField"_s);
        return field && field->isVisible();
    });
    return QGuiApplication::exec();
}
