import QtQuick
import QtQuick.Shapes
import Vu.Core

// A small circular progress indicator with a stroke of its own width, in the accent colour.
Item {
    id: spinner

    property real lineWidth: 4
    property color color: Hud.theme.accent

    implicitWidth: 36
    implicitHeight: 36

    Accessible.role: Accessible.Animation

    Shape {
        anchors.fill: parent
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.visible
        }
        ShapePath {
            strokeWidth: spinner.lineWidth
            strokeColor: spinner.color
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: (spinner.width - spinner.lineWidth) / 2
                radiusY: (spinner.height - spinner.lineWidth) / 2
                startAngle: 0
                sweepAngle: 270
            }
        }
    }
}
