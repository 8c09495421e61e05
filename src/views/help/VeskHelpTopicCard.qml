pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// One help topic, as the help model's card gives it: its icon, title and summary; opened, its purpose, steps, how it works and
// tips. The page keeps whether it is open, so a rebuilt list keeps it.
HudCard {
    id: card

    required property var topic
    property bool open: false

    signal toggled(bool open)

    objectName: "veskHelpTopic"
    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    topInset: 4
    bottomInset: 4
    implicitHeight: column.implicitHeight + 8

    Column {
        id: column
        y: 4
        width: card.availableWidth

        AbstractButton {
            id: tile
            objectName: "veskHelpTopicTile"
            width: parent.width
            padding: 16
            topPadding: 12
            bottomPadding: 12
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: card.topic.title
            Accessible.description: card.topic.summary
            // Open or closed, as a toggle: 6.4 has no expanded state for screen readers.
            Accessible.checkable: true
            Accessible.checked: card.open
            Accessible.onPressAction: tile.clicked()
            onClicked: card.toggled(!card.open)

            background: Rectangle {
                radius: Hud.theme.cardRadius
                color: tile.hovered || tile.visualFocus ? Hud.alpha(Hud.theme.text, 0.06) : "transparent"
            }

            contentItem: RowLayout {
                spacing: 14

                Emoji {
                    textFormat: Text.PlainText
                    text: card.topic.icon
                    font.pixelSize: 22
                    Layout.preferredWidth: 28
                    Layout.alignment: Qt.AlignVCenter
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true

                    Text {
                        objectName: "topicTitle"
                        textFormat: Text.PlainText
                        text: card.topic.title
                        font.pixelSize: Hud.theme.body.pixelSize
                        font.weight: 600
                        color: Hud.theme.text
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        text: card.topic.summary
                        font.pixelSize: 13
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                SvgIcon {
                    width: 24
                    height: 24
                    source: Qt.resolvedUrl("../icons/expand_more.svg")
                    color: Hud.theme.muted
                    rotation: card.open ? 180 : 0
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    Behavior on rotation { NumberAnimation { duration: 150 } }
                }
            }
        }

        // The open part.
        Column {
            objectName: "topicBody"
            visible: card.open
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            bottomPadding: 14

            Text {
                textFormat: Text.PlainText
                visible: text.length > 0
                width: parent.width - 32
                text: card.topic.purpose
                font: Hud.theme.body
                color: Hud.theme.text
                wrapMode: Text.Wrap
            }
            TopicList { heading: I18n.rt("Steps"); items: card.topic.steps; numbered: true }
            TopicList { heading: I18n.rt("How it works"); items: card.topic.flow }
            TopicList { heading: I18n.rt("Tips"); items: card.topic.tips }
        }
    }

    // A heading over numbered or bulleted lines; nothing for an absent or empty list.
    component TopicList: Column {
        id: list

        property string heading
        property var items: []
        property bool numbered: false
        
        visible: items && items.length > 0
        width: parent ? parent.width - 32 : 0
        topPadding: 8
        spacing: 3

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: list.heading
            font.pixelSize: Hud.theme.body.pixelSize
            font.weight: 700
            color: Hud.theme.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Repeater {
            model: list.items
            delegate: Text {
                required property string modelData
                required property int index

                textFormat: Text.PlainText
                width: list.width
                text: (list.numbered ? (index + 1) + "." : "•") + " " + modelData
                font: Hud.theme.body
                color: Hud.theme.text
                wrapMode: Text.Wrap
            }
        }
    }
}
