import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The app bar: bars colour, no elevation, a thin accent line at the bottom, the title at the
// start (cut with an ellipsis when narrow) and the actions at the end.
ToolBar {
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

    RowLayout {
        anchors.fill: parent
        spacing: 0

        GlowIcon {
            visible: bar.logo
            source: Qt.resolvedUrl("icons/school.svg")
            size: 24
            blurRadius: 14
            Layout.rightMargin: 8
        }
        Label {
            text: bar.title
            font: Hud.theme.appBarTitle
            color: Hud.theme.text
            elide: Text.ElideRight
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
        }
        RowLayout {
            id: actionRow
            spacing: 0
        }
    }
}
