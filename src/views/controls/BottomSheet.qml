import QtQuick
import QtQuick.Controls
import Vu.Core

// A modal bottom sheet: surface colour, top corners of radius 22 and square bottom corners,
// a 1-point border in accent at 35 %.
Drawer {
    id: sheet

    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    modal: true
    topPadding: 28
    padding: 20

    background: Item {
        clip: true
        Rectangle {
            // Taller than the sheet so that only the top corners are round.
            width: parent.width
            height: parent.height + Hud.theme.sheetRadius
            radius: Hud.theme.sheetRadius
            color: Hud.theme.surface
            border.width: 1
            border.color: Hud.theme.sheetBorder
        }
        Rectangle {
            // The drag handle.
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 32
            height: 4
            radius: 2
            color: Hud.theme.outline
        }
    }
}
