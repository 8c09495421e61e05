import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// A pop-up menu: surface colour, radius 12, a 1-point outline border, no shadow layer.
Menu {
    verticalPadding: 6

    background: Rectangle {
        implicitWidth: 200
        radius: Hud.theme.menuRadius
        color: Hud.theme.surface
        border.width: 1
        border.color: Hud.theme.outline
    }
}
