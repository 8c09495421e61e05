import QtQuick
import QtQuick.Templates as T
import Vu
import Vu.Core

// A panel with the HUD decoration: diagonal tint, thin border, radius 16 and, in the dark
// theme, a neon glow painted once into a texture.
T.Pane {
    id: panel

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    property color tint: Hud.theme.accent
    property real glow: 0.6

    padding: 22
    background: Item {
        HudPanelDecoration {
            anchors.fill: parent
            anchors.margins: -extent
            theme: Hud.theme
            tint: panel.tint
            glow: panel.glow
        }
    }
}
