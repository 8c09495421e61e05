import QtQuick
import Vu.Core

// A divider: a 1-point line in the outline colour, centred in its height.
Item {
    implicitHeight: 16
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: Hud.theme.outline
    }
}
