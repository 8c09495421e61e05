import QtQuick
import QtQuick.Controls
import Vu.Core

// A small rounded tag: the colour at 14 % as fill, at 55 % as border, and the text in the
// colour itself (the theme's colours read on their own tint in both variants).
Rectangle {
    id: chip

    required property string text
    required property color tint

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 6
    radius: 20
    color: Hud.alpha(tint, 0.14)
    border.width: 1
    border.color: Hud.alpha(tint, 0.55)

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Label {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: chip.text
        font.pixelSize: 12
        font.weight: Font.Bold
        color: chip.tint
    }
}
