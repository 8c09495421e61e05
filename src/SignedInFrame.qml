import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// The signed-in frame: the app bar (title with its glow, language, theme, sign-out) over the
// courses screen on the HUD backdrop.
Page {
    id: frame

    signal signOutRequested()

    objectName: "signedInFrame"
    // The backdrop covers the page.
    background: null

    header: AppBar {
        title: I18n.t("Vu Viduraze")
        logo: true

        LangButton {}
        IconButton {
            objectName: "themeButton"
            tip: I18n.t("Toggle theme")
            icon.source: Qt.resolvedUrl("views/icons/brightness_6.svg")
            onClicked: AppState.themeMode = AppState.themeMode === AppState.Dark ? AppState.Light : AppState.Dark
        }
        IconButton {
            objectName: "signOutButton"
            tip: I18n.t("Sign out")
            icon.source: Qt.resolvedUrl("views/icons/logout.svg")
            onClicked: frame.signOutRequested()
        }
    }

    HudBackground {
        anchors.fill: parent
        // By address: the courses screen's types load with it, after the frame.
        Loader {
            anchors.fill: parent
            source: Qt.resolvedUrl("screens/CoursesScreen.qml")
        }
    }
}
