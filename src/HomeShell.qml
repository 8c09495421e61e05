import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The app's home: a progress indicator while the store restores, the sign-in screen while
// nobody is signed in, else the signed-in frame. Each switch builds the face anew.
Item {
    id: shell

    required property Learning learning

    // Asks before signing out; Escape or a press outside keeps the learner signed in.
    function signOut() {
        signOutDialog.createObject(shell).open()
    }

    Loader {
        id: face
        anchors.fill: parent
        sourceComponent: !shell.learning.ready ? restoring
                         : !shell.learning.signedIn ? signIn : signedIn
    }

    Component {
        id: restoring
        Page {
            BusyIndicator {
                anchors.centerIn: parent
                running: true
            }
        }
    }

    Component {
        id: signIn
        LoginScreen {}
    }

    Component {
        id: signedIn
        Page {
            objectName: "signedInFrame"
            header: AppBar {
                title: I18n.t("Vu Viduraze")
                logo: true
                LangButton {}
                IconButton {
                    objectName: "themeButton"
                    tip: I18n.t("Toggle theme")
                    icon.source: Qt.resolvedUrl("views/icons/brightness_6.svg")
                    onClicked: AppState.themeMode = AppState.themeMode === AppState.Dark ? AppState.Light
                                                                                         : AppState.Dark
                }
                IconButton {
                    objectName: "signOutButton"
                    tip: I18n.t("Sign out")
                    icon.source: Qt.resolvedUrl("views/icons/logout.svg")
                    onClicked: shell.signOut()
                }
            }
            HudBackground {
                anchors.fill: parent
                CoursesScreen {
                    anchors.fill: parent
                }
            }
        }
    }

    Component {
        id: signOutDialog
        HudDialog {
            id: dialog
            objectName: "signOutDialog"
            title: I18n.t("Sign out?")
            onAccepted: shell.learning.logoutLater()
            onClosed: destroy()

            Label {
                objectName: "signOutText"
                text: shell.learning.doneCount > 0
                      ? I18n.t("{n} finished lessons have not been sent yet and will be lost.")
                            .replace("{n}", shell.learning.doneCount)
                      : I18n.t("Courses saved for offline are removed from this device.")
                wrapMode: Text.Wrap
                color: Hud.theme.muted
                font: Hud.theme.body
                Layout.fillWidth: true
            }

            actions: [
                TextButton {
                    objectName: "backButton"
                    text: I18n.t("Back")
                    onClicked: dialog.reject()
                },
                FilledButton {
                    objectName: "confirmSignOutButton"
                    text: I18n.t("Sign out")
                    onClicked: dialog.accept()
                }
            ]
        }
    }
}
