import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// The app bar's family corner: the help button, then the family apps button with the number
// of updates on its badge. Once its first frame is on screen it starts the run's update
// check. A download that waits for the app's exit shows on the badge and in the tooltip; the
// family apps page offers "Restart now" in a line of its own, so nothing covers a page.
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
        tip: VeskUpdates.ready ? I18n.rt("VESK apps") + " · " + I18n.rt("Update downloaded — it installs when you close the app.")
             : VeskUpdates.count > 0 ? I18n.rt("VESK apps") + " · " + I18n.rt("Update available")
             : I18n.rt("VESK apps")
        icon.source: Qt.resolvedUrl("../icons/apps.svg")
        onClicked: {
            if (corner.stack)
                corner.stack.push(Qt.resolvedUrl("../../screens/VeskAppsPage.qml"))
        }

        Rectangle {
            objectName: "veskAppsBadge"
            visible: VeskUpdates.count > 0 || VeskUpdates.ready
            x: parent.width / 2 + 2
            y: 6
            width: Math.max(16, badgeText.implicitWidth + 8)
            height: 16
            radius: 8
            color: Hud.theme.red

            Text {
                id: badgeText
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: Math.max(VeskUpdates.count, VeskUpdates.ready ? 1 : 0)
                font.pixelSize: 10
                font.bold: true
                color: Hud.theme.onRed
            }
        }
    }
}
