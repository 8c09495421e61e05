import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl
import Vu
import Vu.Core

// The tonal filled button: a soft accent fill, accent text and icon, radius 12.
T.Button {
    id: button

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    font: Hud.theme.outlinedLabel
    leftPadding: 18
    rightPadding: 18
    spacing: 8
    icon.width: 18
    icon.height: 18
    Accessible.name: text

    readonly property color foreground: enabled ? Hud.theme.accent : Hud.alpha(Hud.theme.text, 0.38)

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: Math.max(row.implicitHeight, 18)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: button.spacing

            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: String(button.icon.source) !== ""
                width: button.icon.width
                height: button.icon.height
                source: button.icon.source
                color: button.foreground
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: button.text.length > 0
                text: button.text
                font: button.font
                color: button.foreground
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Hud.theme.buttonRadius
        color: button.enabled ? Hud.alpha(Hud.theme.accent, 0.18) : Hud.alpha(Hud.theme.text, 0.12)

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
