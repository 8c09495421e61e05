import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import QtQuick.Templates as T
import Vu
import Vu.Core

// An icon-only button whose tooltip is also its accessible name.
T.ToolButton {
    id: button

    // A screen reader's "press" acts like a click (the templates leave it unhandled in 6.4).
    Accessible.onPressAction: button.clicked()

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 12

    required property string tip

    display: AbstractButton.IconOnly
    text: tip
    icon.width: 24
    icon.height: 24
    icon.color: enabled ? Hud.theme.text : Hud.theme.muted
    focusPolicy: Qt.StrongFocus

    // A press puts the tip away until the pointer leaves, as desktop tips do: it would
    // otherwise stay over the menu or page the press opens.
    property bool _tipDismissed: false
    onPressed: _tipDismissed = true
    onHoveredChanged: if (!hovered) _tipDismissed = false
    onActiveFocusChanged: if (!activeFocus) _tipDismissed = false

    ToolTip.text: tip
    ToolTip.visible: (hovered || visualFocus) && visible && !_tipDismissed
    ToolTip.delay: 500
    Accessible.name: tip

    contentItem: Item {
        implicitWidth: button.icon.width
        implicitHeight: button.icon.height

        SvgIcon {
            anchors.centerIn: parent
            width: button.icon.width
            height: button.icon.height
            source: button.icon.source
            color: button.icon.color
        }
    }

    background: Ripple {
        implicitWidth: 48
        implicitHeight: 48
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: 40
        height: 40
        clipRadius: 20
        pressed: button.pressed
        anchor: button
        active: button.enabled && (button.down || button.visualFocus || button.hovered)
        color: Hud.alpha(Hud.theme.text, 0.12)
    }

    // Enter activates as Space does (the templates take Space only).
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    // The tip is one for the whole window: it closes with its button, so that it does not stay
    // over the next page when this one is hidden or gone.
    onVisibleChanged: if (!visible) ToolTip.hide()
    Component.onDestruction: ToolTip.hide()
    // Hidden at once, without its fade: a fade begun as the page changes is left half drawn
    // over the next page.
    Component.onCompleted: ToolTip.toolTip.exit = null

    // Round, on the ripple's circle.
    FocusRing {
        gap: -2
        baseRadius: button.height / 2
    }
}
