import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// A centred glowing icon over a dimmed text: an empty list, or what went wrong.
Column {
    id: empty

    required property url icon
    required property string text

    spacing: 12

    GlowIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        source: empty.icon
        size: 40
        color: Hud.alpha(Hud.theme.lime, 0.7)
        glowOpacity: 0.6
        blurRadius: 16
    }
    Label {
        textFormat: Text.PlainText
        objectName: "emptyText"
        width: parent.width
        text: empty.text
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Hud.theme.body
        color: Hud.theme.muted
    }
}
