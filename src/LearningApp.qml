import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vu
import Vu.Core

// The app root: the window in the HUD look, the home shell, and the one snack bar.
ApplicationWindow {
    id: window

    // The first size; the app places the window inside the screen and remembers it.
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    // Shown with its first face (the sign-in screen, the courses, or the progress indicator of a
    // slow restore), so the first frame is never an empty window.
    visible: shell.faceShown
    title: I18n.t("Vu Viduraze")
    // The toolkit's own texts stay English; the app's texts follow the chosen language.
    // Qt 6.4's qmllint has no type for a locale.
    locale: Qt.locale("en_US") // qmllint disable type
    color: Hud.theme.page

    Material.theme: Hud.dark ? Material.Dark : Material.Light
    Material.accent: Hud.theme.accent
    Material.primary: Hud.theme.bars
    Material.background: Hud.theme.page
    Material.foreground: Hud.theme.text

    // Closing saves what open screens hold first (a worksheet's typed answers), then closes.
    property bool _workSaved: false
    onClosing: (close) => {
        if (window._workSaved || AppState.openWork.isEmpty())
            return
        close.accepted = false
        if (AppState.openWork.saving)
            return
        AppState.openWork.saveThen(() => {
            window._workSaved = true
            window.close()
        })
    }

    Component.onCompleted: {
        Hud.dark = AppState.themeMode === AppState.Dark
        AppState.start()
    }

    Connections {
        target: AppState
        function onThemeModeChanged() {
            fade.run(() => Hud.dark = AppState.themeMode === AppState.Dark)
        }
    }

    Connections {
        target: SnackChannel
        function onSnack(view, text) {
            if (!window.snackBar) {
                window.snackBar = Qt.createComponent(Qt.resolvedUrl("views/controls/SnackBar.qml"))
                                    .createObject(window, { objectName: "snackBar" })
            }
            // Typed QtObject, so the first screen never loads the snack bar's type; qmllint cannot see show().
            window.snackBar.show(text) // qmllint disable type
        }
    }

    // Told once, when the restore finds that the saved data had to be set aside.
    Connections {
        target: AppState.learning
        property bool told: false
        function onChanged() {
            if (!told && AppState.learning.ready && AppState.learning.savedDataReset) {
                told = true
                SnackChannel.snack(window, I18n.t("Saved data on this device could not be read, so the app started afresh."))
            }
        }
    }

    HomeShell {
        id: shell
        anchors.fill: parent
        learning: AppState.learning
    }

    ThemeFade {
        id: fade
        objectName: "themeFade"
        anchors.fill: parent
        target: shell
    }

    // Made, by address, on its first message: it is not on the first screen.
    property QtObject snackBar: null
}
