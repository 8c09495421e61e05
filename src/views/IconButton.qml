import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// An icon-only button whose tooltip is also its accessible name.
ToolButton {
    id: button

    required property string tip

    display: AbstractButton.IconOnly
    text: tip
    icon.width: 24
    icon.height: 24
    icon.color: enabled ? Hud.theme.text : Hud.theme.muted
    focusPolicy: Qt.StrongFocus

    ToolTip.text: tip
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 500
    Accessible.name: tip
}
