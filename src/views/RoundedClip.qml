import QtQuick
import Vu

// Shows its children only inside a rounded rectangle, each corner with its own radius. Qt Quick
// clips to rectangles only; this draws the children once into a layer and masks the corners,
// so a still picture costs nothing per frame.
Item {
    id: rounded

    property real topLeftRadius: 0
    property real topRightRadius: 0
    property real bottomRightRadius: 0
    property real bottomLeftRadius: 0

    layer.enabled: width > 0 && height > 0
    layer.smooth: true
    layer.effect: ShaderEffect {
        property size boxSize: Qt.size(width, height)
        property vector4d radii: Qt.vector4d(rounded.topLeftRadius, rounded.topRightRadius,
                                             rounded.bottomRightRadius, rounded.bottomLeftRadius)
        fragmentShader: Qt.resolvedUrl("shaders/rounded_clip.frag.qsb")
    }
}
