import QtQuick
import QtQuick.Layouts
import Vu
import Vu.Core

// A titled HUD panel: a glowing lime-to-orange bar, the icon and the title in capitals, and
// the content (this item's children) under them.
HudPanel {
    id: card

    required property string title
    required property url icon
    default property alias content: body.data

    glow: 0.35
    padding: 18

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            Item {
                implicitWidth: 4
                implicitHeight: 18
                NeonGlow {
                    x: -extent
                    y: -extent
                    width: parent.width + 2 * extent
                    height: parent.height + 2 * extent
                    color: Hud.theme.lime
                    strength: 0.5
                    radius: 2
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    gradient: Gradient {
                        GradientStop { position: 0; color: Hud.theme.lime }
                        GradientStop { position: 1; color: Hud.theme.secondary }
                    }
                }
            }
            SvgIcon {
                source: card.icon
                implicitWidth: 20
                implicitHeight: 20
                color: Hud.theme.lime
            }
            // Text, not Label: a Label's heading role is lost on the accessibility bus in 6.4.
            Text {
                textFormat: Text.PlainText
                text: card.title.toUpperCase()
                font.pixelSize: 14
                font.weight: Font.Bold
                font.letterSpacing: 1.1
                color: Hud.theme.text
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: card.title
            }
        }
        ColumnLayout {
            id: body
            spacing: 10
            Layout.fillWidth: true
        }
    }
}
