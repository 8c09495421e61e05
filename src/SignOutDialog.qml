import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// "Sign out?": warns about work not yet sent (lessons, worksheet answers, practice), or that
// offline courses go.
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
        textFormat: Text.PlainText
        objectName: "signOutText"
        width: parent.width
        text: dialog.learning.hasPending
              ? dialog.learning.unsentWarning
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
