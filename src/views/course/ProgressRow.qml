import QtQuick
import Vu
import Vu.Core

// A glowing progress bar: a track the width of the row, and a lime bar of `value` (clamped to
// 0..1; anything that is not a number counts as 0) of its width.
Item {
    id: row

    property var value: 0
    property real barHeight: 8

    readonly property real fraction: typeof value === "number" && !isNaN(value) ? Math.max(0, Math.min(1, value)) : 0

    implicitWidth: 120
    implicitHeight: barHeight

    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(fraction * 100) + "%"

    Rectangle {
        width: parent.width
        height: row.barHeight
        radius: row.barHeight
        color: Hud.theme.raised
    }

    NeonGlow {
        visible: bar.width > 0
        x: -extent
        y: -extent
        width: bar.width + 2 * extent
        height: bar.height + 2 * extent
        color: Hud.theme.lime
        strength: 0.5
        radius: row.barHeight
    }

    Rectangle {
        id: bar
        objectName: "progressBar"
        width: parent.width * row.fraction
        height: row.barHeight
        radius: row.barHeight
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Hud.alpha(Hud.theme.lime, 0.65) }
            GradientStop { position: 1; color: Hud.theme.lime }
        }
    }
}
