import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vu
import Vu.Core

// The app bar: bars colour, no elevation, a thin accent line at the bottom, the title at the
// start (cut with an ellipsis when narrow) and the actions at the end.
T.ToolBar {
    id: bar

    property string title
    // The school icon with its glow before the title.
    property bool logo: false
    default property alias actions: actionRow.data

    implicitHeight: 56
    leftPadding: 16
    rightPadding: 8

    background: Rectangle {
        color: Hud.theme.bars
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Hud.theme.appBarBorder
        }
    }

    Item {
        anchors.fill: parent

        Loader {
            id: logoIcon
            anchors.verticalCenter: parent.verticalCenter
            active: bar.logo
            sourceComponent: GlowIcon {
                source: Qt.resolvedUrl("../icons/school.svg")
                size: 24
                blurRadius: 14
            }
        }
        Text {
            anchors.left: logoIcon.right
            anchors.leftMargin: bar.logo ? 8 : 0
            anchors.right: actionRow.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: bar.title
            font: Hud.theme.appBarTitle
            color: Hud.theme.text
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
