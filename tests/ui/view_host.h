#pragma once

// One view of the QML module alone in a real window, on a learner's device (service client,
// preference file, learning store, app state), made with given properties.

#include "app_state.h"
#include "device.h"
#include "platform/credential_store.h"
#include "platform/file_reveal.h"
#include "platform/url_launcher.h"
#include "qml_parts.h"
#include "recording_notifications.h"
#include "reminders/study_reminders.h"
#include "screens/lesson_text.h"
#include "scripted_server.h"
#include "store/learning.h"
#include "store/preferences.h"
#include "utils/snack_channel.h"
#include "window_driver.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

// Records the addresses a view asks to open, and takes them all.
class HostLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> open(QUrl url) override {
        opened << url.toString();
        co_return true;
    }
    QStringList opened;
};

// Shows no file: a view alone has no file manager.
class NoReveal : public FileReveal {
public:
    QCoro::Task<bool> reveal(QString) override { co_return false; }
};

struct ViewHost : Device {
    // By default the service cannot be reached.
    explicit ViewHost(QString base = QString(), std::function<void(Preferences &)> seed = {})
        : Device(base.isEmpty() ? QStringLiteral("http://127.0.0.1:%1").arg(closedPort()) : base, {},
                 std::move(seed)) {
        parkPointer();
        state =
            std::make_unique<AppState>(learning.get(), &reminders, AppDesktop{&launcher, &reveal, &snacks});
        state->provideTo(engine);
        QmlParts::give(engine, &lessonText);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import QtQuick.Controls.Material
            import Vu.Core
            ApplicationWindow {
                width: 640; height: 720; visible: true
                color: Hud.theme.page
                Material.theme: Hud.dark ? Material.Dark : Material.Light
                Material.accent: Hud.theme.accent
            })");
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    }

    // The view `type` of the module (by file name) made with `properties` at the top left of
    // the window, 600 wide unless they give a width; null, with the errors printed, when it
    // cannot be made.
    QQuickItem *show(const QString &type, QVariantMap properties) {
        if (!properties.contains(QStringLiteral("width"))) {
            properties.insert(QStringLiteral("width"), 600);
        }
        QQmlComponent component(&engine);
        component.setData("import Vu\n" + type.toUtf8() + " {}", QUrl(QStringLiteral("qrc:/test/View.qml")));
        auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
        if (!item) {
            qWarning() << component.errors();
            return nullptr;
        }
        item->setParent(window);
        item->setParentItem(window->contentItem());
        return item;
    }
    // A component made from QML text, for views that take one (a fall-back).
    QQmlComponent *component(const QByteArray &qml) {
        auto *made = new QQmlComponent(&engine, window);
        made->setData("import QtQuick\n" + qml, QUrl(QStringLiteral("qrc:/test/Part.qml")));
        return made;
    }

    bool shown() { return window && QTest::qWaitForWindowExposed(window); }

    static QList<QQuickItem *> children(QQuickItem *root, const QString &name) {
        return shownItems(root, name);
    }
    // The one visible item of that name under `root`; null when there is none or more than one.
    static QQuickItem *child(QQuickItem *root, const QString &name) {
        const QList<QQuickItem *> shown = children(root, name);
        return shown.size() == 1 ? shown.first() : nullptr;
    }

    // Waits until the next frame is on screen.
    bool frame() { return nextFrame(window); }

    void click(QQuickItem *item) { clickCentre(window, item); }

    HostLauncher launcher;
    NoReveal reveal;
    SnackChannel snacks{nullptr};
    LessonText lessonText{nullptr};
    RecordingNotifications notifications;
    StudyReminders reminders{learning->session().prefsSource(), &notifications};
    std::unique_ptr<AppState> state;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
};
