import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// A floating snack bar: dark in both variants, light text, radius 12, a 1-point border in
// accent at 50 %. show() replaces the text and restarts the timer, and closes any other bar
// that shows. With `actionText` a text button at the end raises `action` and closes the bar; a
// `persistent` bar stays until it is used or dismissed (Escape).
Popup {
    id: snack

    property string text
    property int timeout: 4000
    property string actionText
    property bool persistent: false

    signal action()

    function show(message: string) {
        text = message
        _makeWay()
        open()
        timer.restart()
    }

    // One bar at a time: a bar of another page or of the app that shows now closes, so that two
    // never lie over each other. Every bar lives in the window's overlay; its content says whose
    // it is.
    function _makeWay() {
        if (!parent)
            return
        const items = parent.children
        for (let i = 0; i < items.length; ++i) {
            const popupItem = items[i]
            if (!popupItem.visible)
                continue
            const parts = popupItem.children
            for (let j = 0; j < parts.length; ++j) {
                if (parts[j].objectName === "snackBarContent" && parts[j].bar !== snack)
                    parts[j].bar.close()
            }
        }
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
        readonly property Popup bar: snack

        objectName: "snackBarContent"
        spacing: 8

        Label {
            objectName: "snackBarText"
            width: parent.width - (actionButton.visible ? actionButton.width + parent.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            // Some notices carry a service's text (a ticket number): a tag is never markup.
            textFormat: Text.PlainText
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
            foreground: Hud.theme.nightLime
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
