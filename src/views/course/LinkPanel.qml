import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// One link of a lesson (its video, its PDF): an orange icon, the text and a tonal button that
// runs `activated`.
HudPanel {
    id: panel

    required property url icon
    required property string text
    required property string label

    signal activated()

    tint: Hud.theme.orange
    glow: 0.3
    padding: 14

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        SvgIcon {
            source: panel.icon
            implicitWidth: 24
            implicitHeight: 24
            color: Hud.theme.orange
        }
        Label {
            textFormat: Text.PlainText
            text: panel.text
            font: Hud.theme.body
            color: Hud.theme.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TonalButton {
            objectName: "linkButton"
            text: panel.label
            onClicked: panel.activated()
        }
    }
}
