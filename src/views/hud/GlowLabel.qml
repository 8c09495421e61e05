import QtQuick
import Vu
import Vu.Core

// Bold text with a glow of its own colour, for big numbers and headings. A Text, not a Label:
// a Label keeps its own accessible role, so a heading made of one would read as plain text.
Text {
    id: label
    textFormat: Text.PlainText

    property real size: 20

    color: Hud.theme.lime
    font.pixelSize: size
    font.weight: Font.ExtraBold
    font.letterSpacing: 0.3

    Glow {
        z: -1
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        text: label.text
        font: label.font
        color: Hud.alpha(label.color, 0.55)
        blurRadius: 12
    }
}
