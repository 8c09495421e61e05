import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl
import Vu
import Vu.Core

// The filled button: accent background, text on accent, radius 12, bold spaced label.
// While `busy` a small spinner takes the icon's place.
T.Button {
    id: button

    // A screen reader's "press" acts like a click (the templates leave it unhandled in 6.4).
    Accessible.onPressAction: button.clicked()

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    property bool busy: false

    font: Hud.theme.filledLabel
    leftPadding: 24
    rightPadding: 24
    spacing: 8
    icon.width: 18
    icon.height: 18

    readonly property color foreground: enabled ? Hud.theme.onAccent : Hud.alpha(Hud.theme.text, 0.38)

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: button.spacing

            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                visible: button.busy || String(button.icon.source) !== ""
                SvgIcon {
                    anchors.fill: parent
                    visible: !button.busy
                    source: button.icon.source
                    color: button.foreground
                }
                // Loaded by address, so that its shapes module loads only when it is needed.
                Loader {
                    anchors.fill: parent
                    active: button.busy
                    source: Qt.resolvedUrl("Spinner.qml")
                    onLoaded: item.lineWidth = 2
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.foreground
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 48
        radius: Hud.theme.buttonRadius
        color: button.enabled ? Hud.theme.accent : Hud.alpha(Hud.theme.text, 0.12)

        Ripple {
            clipRadius: Hud.theme.buttonRadius
            width: parent.width
            height: parent.height
            pressed: button.pressed
            anchor: button
            active: button.enabled && (button.down || button.visualFocus || button.hovered)
            color: Hud.alpha(Hud.theme.onAccent, 0.12)
        }
    }

    // Enter activates as Space does (the templates take Space only).
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    FocusRing {
        baseRadius: Hud.theme.buttonRadius
    }
}
