import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// "Sign out?": warns about finished lessons not yet sent, or that offline courses go.
// Its answer is "Sign out" (accepted) or nothing; it removes itself when closed.
HudDialog {
    id: dialog

    required property Learning learning

    objectName: "signOutDialog"
    title: I18n.t("Sign out?")
    onAccepted: learning.logoutLater()
    onClosed: destroy()
    Component.onCompleted: open()

    Label {
        objectName: "signOutText"
        width: parent.width
        text: dialog.learning.doneCount > 0
              ? I18n.t("{n} finished lessons have not been sent yet and will be lost.")
                    .replace("{n}", dialog.learning.doneCount)
              : I18n.t("Courses saved for offline are removed from this device.")
        wrapMode: Text.Wrap
        color: Hud.theme.muted
        font: Hud.theme.body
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
