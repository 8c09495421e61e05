import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material.impl
import Vu
import Vu.Core

// The text button: accent text, no frame.
Button {
    id: button

    font: Hud.theme.textLabel
    flat: true
    topInset: 0
    bottomInset: 0
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 40
    icon.color: Hud.theme.accent

    contentItem: IconLabel {
        spacing: button.spacing
        display: button.display
        icon: button.icon
        text: button.text
        font: button.font
        color: button.enabled ? Hud.theme.accent : Hud.alpha(Hud.theme.text, 0.38)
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
}
