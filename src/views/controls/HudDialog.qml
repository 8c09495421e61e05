import QtQuick
import QtQuick.Controls
import Vu.Core

// A modal dialog: surface colour, radius 18, a 1-point border in accent at 35 %.
// Actions go in `actions`, laid out at the end of the footer in order.
Dialog {
    id: dialog

    default property alias body: bodyColumn.data
    property alias actions: actionRow.data

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    padding: 24
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: Hud.theme.dialogRadius
        color: Hud.theme.surface
        border.width: 1
        border.color: Hud.theme.dialogBorder
    }

    // Text, not Label: a Label keeps its own role, so screen readers would not hear a heading.
    header: Text {
        // A title may name a registry's app: a tag is never markup.
        textFormat: Text.PlainText
        text: dialog.title
        visible: dialog.title.length > 0
        padding: 24
        bottomPadding: 8
        wrapMode: Text.Wrap
        font: Hud.theme.titleLarge
        color: Hud.theme.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: Column {
        id: bodyColumn
        spacing: 12
    }

    footer: Item {
        implicitHeight: actionRow.implicitHeight + 32
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
        }
    }
}
