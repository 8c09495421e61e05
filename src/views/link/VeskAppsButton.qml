import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// The app bar's family corner: the help button, then the family apps button with the number
// of updates on its badge. Once its first frame is on screen it starts the run's update
// check; a download that waits for the app's exit is offered for "Restart now".
Row {
    id: corner

    // Where the pages are pushed.
    property StackView stack: null

    property Window _window: null

    function _afterFirstFrame() {
        if (_window)
            _window.frameSwapped.disconnect(corner._afterFirstFrame)
        _window = null
        // The check once a run; a button that has gone from the screen starts nothing.
        if (corner.visible)
            VeskUpdates.checkForUpdates(appsButton)
    }

    objectName: "veskAppsCorner"

    Component.onCompleted: {
        _window = Window.window
        if (_window)
            _window.frameSwapped.connect(corner._afterFirstFrame)
        else
            Qt.callLater(corner._afterFirstFrame)
    }
    Component.onDestruction: {
        if (_window)
            _window.frameSwapped.disconnect(corner._afterFirstFrame)
    }

    VeskHelpButton {
        stack: corner.stack
    }

    IconButton {
        id: appsButton
        objectName: "veskAppsButton"
        tip: VeskUpdates.count < 1 ? I18n.rt("VESK apps")
                                   : I18n.rt("VESK apps") + " · " + I18n.rt("Update available")
        icon.source: Qt.resolvedUrl("../icons/apps.svg")
        onClicked: {
            if (corner.stack)
                corner.stack.push(Qt.resolvedUrl("VeskAppsPage.qml"))
        }

        Rectangle {
            objectName: "veskAppsBadge"
            visible: VeskUpdates.count > 0
            x: parent.width / 2 + 2
            y: 6
            width: Math.max(16, badgeText.implicitWidth + 8)
            height: 16
            radius: 8
            color: Hud.theme.red

            Text {
                id: badgeText
                anchors.centerIn: parent
                text: VeskUpdates.count
                font.pixelSize: 10
                font.bold: true
                color: "white"
            }
        }
    }

    SnackBar {
        id: readySnack
        objectName: "veskReadySnackBar"
        text: I18n.rt("Update downloaded — it installs when you close the app.")
        actionText: I18n.rt("Restart now")
        timeout: 12000
        persistent: true
        onAction: VeskUpdates.restartNow()
    }

    Connections {
        target: VeskUpdates
        function onReadyToInstall() {
            readySnack.show(readySnack.text)
        }
    }
}
