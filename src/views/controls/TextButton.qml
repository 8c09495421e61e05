import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl
import Vu
import Vu.Core

// The text button: accent text, no frame.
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

    font: Hud.theme.textLabel
    leftPadding: 12
    rightPadding: 12
    // The text and icon colour; a bar that stays dark in both themes gives its own.
    property color foreground: Hud.theme.accent
    icon.color: foreground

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
                color: button.enabled ? button.foreground : Hud.alpha(Hud.theme.text, 0.38)
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: button.text.length > 0
                text: button.text
                font: button.font
                color: button.enabled ? button.foreground : Hud.alpha(Hud.theme.text, 0.38)
            }
        }
    }

    background: Item {
        implicitWidth: 48
        implicitHeight: 40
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
