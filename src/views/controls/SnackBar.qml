import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// A floating snack bar: dark in both variants, light text, radius 12, a 1-point border in
// accent at 50 %. show() replaces the text and restarts the timer. With `actionText` a text
// button at the end raises `action` and closes the bar; a `persistent` bar stays until it is
// used or dismissed (Escape).
Popup {
    id: snack

    property string text
    property int timeout: 4000
    property string actionText
    property bool persistent: false

    signal action()

    function show(message: string) {
        text = message
        open()
        timer.restart()
    }

    parent: Overlay.overlay
    x: (parent ? parent.width - width : 0) / 2
    y: (parent ? parent.height - height : 0) - 16
    width: Math.min(560, (parent ? parent.width : 560) - 32)
    padding: 14
    leftPadding: 16
    rightPadding: 16
    modal: false
    focus: false
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Hud.theme.snackBarRadius
        color: Hud.theme.snackBar
        border.width: 1
        border.color: Hud.theme.snackBarBorder
    }

    contentItem: Row {
        spacing: 8

        Label {
            objectName: "snackBarText"
            width: parent.width - (actionButton.visible ? actionButton.width + parent.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: snack.text
            wrapMode: Text.Wrap
            color: Hud.theme.snackBarText
            font: Hud.theme.body
            Accessible.role: Accessible.AlertMessage
        }
        TextButton {
            id: actionButton
            objectName: "snackBarAction"
            visible: snack.actionText.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: snack.actionText
            Accessible.name: text
            onClicked: {
                snack.close()
                snack.action()
            }
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    Timer {
        id: timer
        interval: snack.timeout
        onTriggered: {
            if (!snack.persistent)
                snack.close()
        }
    }
}
