import QtQuick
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
    // A back button before the title, for pages pushed over another; it emits backRequested().
    property bool back: false
    default property alias actions: actionRow.data

    signal backRequested()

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
            // The back button's ripple reaches into the bar's left padding.
            anchors.left: parent.left
            anchors.leftMargin: bar.back ? -8 : 0
            active: bar.logo || bar.back
            sourceComponent: bar.back ? backButton : glowLogo
        }
        Text {
            textFormat: Text.PlainText
            anchors.left: logoIcon.right
            anchors.leftMargin: bar.logo || bar.back ? 8 : 0
            anchors.right: actionRow.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: bar.title
            font: Hud.theme.appBarTitle
            color: Hud.theme.text
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            // Set outright: a heading role set in QML leaves the text's own name unset in 6.4.
            Accessible.name: text
        }
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Component {
        id: glowLogo
        GlowIcon {
            source: Qt.resolvedUrl("../icons/school.svg")
            size: 24
            blurRadius: 14
        }
    }
    // Not bound: Qt 6.4 refuses a bound component that a Loader makes, so qmllint takes these ids as unqualified.
    // qmllint disable unqualified
    Component {
        id: backButton
        IconButton {
            objectName: "backButton"
            tip: I18n.t("Back")
            icon.source: Qt.resolvedUrl("../icons/arrow_back.svg")
            onClicked: bar.backRequested()
        }
    }
    // qmllint enable unqualified
}
