import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import Vu
import Vu.Core

// A chip: chip background, radius 20, a 1-point outline border; accent when checked.
AbstractButton {
    id: chip

    // A screen reader's "press" acts like a click (the templates leave it unhandled in 6.4).
    Accessible.onPressAction: chip.clicked()

    // An emoji in the icon's place.
    property string emoji

    focusPolicy: Qt.StrongFocus
    padding: 6
    leftPadding: 12
    rightPadding: 12
    spacing: 6
    icon.width: 18
    icon.height: 18
    icon.color: checked ? Hud.theme.accent : Hud.theme.muted
    font.pixelSize: 13
    font.weight: Font.DemiBold

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: Math.max(row.implicitHeight, 18)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: chip.spacing

            Emoji {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.emoji.length > 0
                text: chip.emoji
                font.pixelSize: chip.font.pixelSize + 2
            }
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: String(chip.icon.source) !== ""
                width: chip.icon.width
                height: chip.icon.height
                source: chip.icon.source
                color: chip.checked ? Hud.theme.accent : Hud.theme.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.text.length > 0
                // Chips show service texts (help sources): a tag is never markup.
                textFormat: Text.PlainText
                text: chip.text
                font: chip.font
                color: chip.checked ? Hud.theme.accent : Hud.theme.text
            }
        }
    }

    background: Rectangle {
        radius: Hud.theme.chipRadius
        color: chip.checked ? Hud.over(Hud.theme.segmentSelected, Hud.theme.chip) : Hud.theme.chip
        border.width: 1
        border.color: chip.checked ? Hud.theme.segmentBorder : Hud.theme.outline

        Ripple {
            clipRadius: Hud.theme.chipRadius
            width: parent.width
            height: parent.height
            pressed: chip.pressed
            anchor: chip
            active: chip.enabled && (chip.down || chip.visualFocus || chip.hovered)
            color: Hud.alpha(Hud.theme.accent, 0.12)
        }
    }

    // Enter acts as Space does (the templates take Space only).
    Keys.onReturnPressed: chip._activate()
    Keys.onEnterPressed: chip._activate()
    function _activate() {
        if (checkable) {
            toggle()
            toggled()
        }
        clicked()
    }

    FocusRing {
        baseRadius: Hud.theme.chipRadius
    }
}
