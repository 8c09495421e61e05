import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl
import Vu
import Vu.Core

// The outlined button: accent text and icon, a 1-point border of accent at 60 %, radius 12.
T.Button {
    id: button

    // A screen reader's "press" acts like a click (the templates leave it unhandled in 6.4).
    Accessible.onPressAction: button.clicked()

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    // An emoji in the icon's place.
    property string emoji

    font: Hud.theme.outlinedLabel
    leftPadding: 20
    rightPadding: 24
    spacing: 8
    icon.width: 18
    icon.height: 18
    icon.color: Hud.theme.accent

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: Math.max(row.implicitHeight, 18)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: button.spacing

            Emoji {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.emoji.length > 0
                text: button.emoji
                font.pixelSize: 16
            }
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: String(button.icon.source) !== ""
                width: button.icon.width
                height: button.icon.height
                source: button.icon.source
                color: button.enabled ? Hud.theme.accent : Hud.alpha(Hud.theme.text, 0.38)
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: button.text.length > 0
                text: button.text
                font: button.font
                color: button.enabled ? Hud.theme.accent : Hud.alpha(Hud.theme.text, 0.38)
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 44
        radius: Hud.theme.buttonRadius
        color: "transparent"
        border.width: 1
        border.color: button.enabled ? Hud.theme.outlinedBorder : Hud.alpha(Hud.theme.text, 0.12)

        Ripple {
            clipRadius: Hud.theme.buttonRadius
            width: parent.width
            height: parent.height
            pressed: button.pressed
            anchor: button
            active: button.enabled && (button.down || button.visualFocus || button.hovered)
            color: Hud.alpha(Hud.theme.accent, 0.12)
        }
    }

    // Enter activates as Space does (the templates take Space only).
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    FocusRing {
        baseRadius: Hud.theme.buttonRadius
    }
}
