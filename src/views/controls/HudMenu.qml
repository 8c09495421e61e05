import QtQuick
import QtQuick.Controls
import Vu.Core

// A pop-up menu: surface colour, radius 12, a 1-point outline border, no shadow layer. As wide
// as its widest item (so that no item is cut), at least 200 points, at most the window less a
// margin.
Menu {
    id: menu

    readonly property real widestItem: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }
    readonly property real windowWidth: parent && parent.Window.window ? parent.Window.width : 100000

    verticalPadding: 6
    width: Math.min(Math.max(200, widestItem + leftPadding + rightPadding), windowWidth - 16)

    background: Rectangle {
        implicitWidth: 200
        radius: Hud.theme.menuRadius
        color: Hud.theme.surface
        border.width: 1
        border.color: Hud.theme.outline
    }
}
