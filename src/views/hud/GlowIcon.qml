import QtQuick
import Vu
import Vu.Core

// An icon with a soft shadow of its own colour behind it.
Item {
    id: root

    required property url source
    property real size: 24
    property color color: Hud.theme.lime
    property real glowOpacity: 0.8
    property real blurRadius: 14

    implicitWidth: size
    implicitHeight: size

    Glow {
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        source: root.source
        iconSize: root.size
        color: Hud.alpha(root.color, root.glowOpacity)
        blurRadius: root.blurRadius
    }
    SvgIcon {
        anchors.fill: parent
        source: root.source
        color: root.color
    }
}
