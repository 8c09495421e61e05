import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vu.Core

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: I18n.t("Vu Viduraze")
    Material.theme: AppState.themeMode === AppState.Dark ? Material.Dark : Material.Light

    Component.onCompleted: AppState.start()

    HomeShell {
        anchors.fill: parent
        learning: AppState.learning
    }
}
