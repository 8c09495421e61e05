import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// The signed-in frame: the screens as pages of one stack on the HUD backdrop. The first page
// is the courses screen under the app bar (title with its glow, language, theme, sign-out);
// pages pushed over it bring their own bar with a back button and pop themselves with it and
// with their own keys (a lesson takes Alt+Left for the lesson before).
Item {
    id: frame

    signal signOutRequested()

    objectName: "signedInFrame"

    // One backdrop under every page (the pages are transparent), painted once.
    HudBackground {
        anchors.fill: parent
    }

    // The courses screen's app bar, handed to it when it is pushed.
    AppBar {
        id: homeBar
        title: I18n.t("Vu Viduraze")
        logo: true

        // Help and the family apps come first.
        VeskAppsButton {
            stack: pages
        }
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

    StackView {
        id: pages
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
        // A page's news does not follow the learner to the next page, where it would sit next
        // to that page's own snack bar.
        onCurrentItemChanged: {
            const window = ApplicationWindow.window
            if (window && window.snackBar)
                window.snackBar.close()
        }
        // By address: the courses screen's types load with it, after the frame.
        Component.onCompleted: push(Qt.resolvedUrl("screens/CoursesScreen.qml"), { header: homeBar },
                                    StackView.Immediate)
    }
}
