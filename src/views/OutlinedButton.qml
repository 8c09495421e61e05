import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material.impl
import Vu
import Vu.Core

// The outlined button: accent text and icon, a 1-point border of accent at 60 %, radius 12.
Button {
    id: button

    font: Hud.theme.outlinedLabel
    flat: true
    topInset: 0
    bottomInset: 0
    leftPadding: 20
    rightPadding: 24
    implicitHeight: 44
    spacing: 8
    icon.width: 18
    icon.height: 18
    icon.color: Hud.theme.accent

    contentItem: IconLabel {
        spacing: button.spacing
        display: button.display
        icon: button.icon
        text: button.text
        font: button.font
        color: button.enabled ? Hud.theme.accent : Hud.alpha(Hud.theme.text, 0.38)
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
}
