// The floor for start-up: a Qt Quick Controls Material window with a label and a button,
// built the same way as the app (a compiled QML module in the same tree) and reporting its
// first frame through the app's own reporter.

#include "first_frame_report.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/qt/qml/VuBench/MinimalWindow.qml"_s));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    FirstFrameReport::watch(qobject_cast<QQuickWindow *>(engine.rootObjects().first()), [] { return true; });
    return QGuiApplication::exec();
}
