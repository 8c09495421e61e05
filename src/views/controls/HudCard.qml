import QtQuick
import QtQuick.Templates as T
import Vu.Core

// A card: surface colour (at 92 % in the dark theme), no elevation or margin, radius 16,
// a 1-point border in accent at 30 % (dark) or 22 % (light).
T.Pane {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 16
    background: Rectangle {
        radius: Hud.theme.cardRadius
        color: Hud.theme.cardColor
        border.width: 1
        border.color: Hud.theme.cardBorder
    }
}
