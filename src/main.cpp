#include "app_state.h"
#include "i18n/i18n.h"
#include "platform/keychain_credential_store.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"Vu Viduraze"_s);
    QGuiApplication::setOrganizationName(u"Vesk"_s);
    QQuickStyle::setStyle(u"Material"_s);

    QCoro::waitFor(initI18n());

    auto client = makeClient();
    Api api(client.get(), QStringLiteral(VU_SERVICE_URL));
    KeychainCredentialStore credentials(u"Vu Viduraze"_s);
    Learning learning(&api, &credentials);
    AppState state(&learning);
    AppState::provide(&state);

    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    return QGuiApplication::exec();
}
