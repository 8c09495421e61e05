pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The help centre: a question to the help service with its answers, the topics kept on the
// device (refreshed from the service) filtered by a search, and a message to support.
// VeskHelp holds the rules and the state; this file lays them out and keeps which topic
// cards are open while the page lives.
Page {
    id: page

    // Open or closed per topic card, by the model's tile key.
    property var _open: ({})
    // The service's topics have come, or failed.
    readonly property bool _settled: !help.refreshing

    function _back() {
        if (StackView.view && StackView.view.currentItem === page)
            StackView.view.pop()
    }

    function _sendQuestion() {
        if (help.sendQuestion(askField.text))
            askField.clear()
    }

    function _isOpen(topic) {
        const key = help.tileKey(topic.id)
        return key in _open ? _open[key] : topic.focused
    }

    function _setOpen(topic, open) {
        const next = Object.assign({}, _open)
        next[help.tileKey(topic.id)] = open
        _open = next
    }

    // A source of an answer: its topic first and open, brought into view.
    function _focus(id) {
        help.focusTopic(id)
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
        Qt.callLater(() => list.contentY = Math.max(0, Math.min(topics.y - 12, // qmllint disable type
                                                                list.contentHeight - list.height)))
    }

    function _contact() {
        const dialog = contactDialog.createObject(page) as HudDialog
        dialog.open()
    }

    objectName: "veskHelpPage"
    // The backdrop covers the page.
    background: null
    focus: true
    Component.onCompleted: help.load()

    header: AppBar {
        title: "🛟 " + I18n.rt("Help & support")
        back: true
        onBackRequested: page._back()
    }

    VeskHelp {
        id: help
        client: AppState.help
        onSnack: (text) => SnackChannel.snack(page, text)
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.matches(StandardKey.Back)) {
            event.accepted = true
            page._back()
        }
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: page._back()
    }

    Flickable {
        id: list
        objectName: "veskHelpList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 12 + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: HudScrollBar {}

        Column {
            id: column
            width: Math.min(820, list.width - 24)
            x: (list.width - width) / 2
            y: 12

            // The question and the answers, newest first.
            HudCard {
                width: parent.width

                Column {
                    width: parent.width

                    RowLayout {
                        width: parent.width
                        spacing: 8

                        HudTextField {
                            id: askField
                            objectName: "vesk-help-ask"
                            label: I18n.rt("Ask a question about this app")
                            EnterKey.type: Qt.EnterKeySend
                            Layout.fillWidth: true
                            onAccepted: page._sendQuestion()
                        }
                        FilledButton {
                            objectName: "veskHelpAskButton"
                            enabled: !help.asking
                            busy: help.asking
                            text: help.asking ? "" : I18n.rt("Ask")
                            leftPadding: help.asking ? 20 : 24
                            rightPadding: help.asking ? 20 : 24
                            Accessible.name: I18n.rt("Ask")
                            Layout.preferredHeight: 56 - 8
                            onClicked: page._sendQuestion()
                        }
                    }

                    Repeater {
                        model: help.chat
                        delegate: Column {
                            id: entry

                            required property var modelData

                            objectName: "veskHelpChat"
                            width: parent.width
                            topPadding: 10
                            spacing: 4

                            Row {
                                width: parent.width
                                spacing: 6

                                Emoji {
                                    id: questionMark
                                    textFormat: Text.PlainText
                                    text: "❓"
                                    font.pixelSize: 14
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width - questionMark.width - parent.spacing
                                    text: entry.modelData.question
                                    font.pixelSize: Hud.theme.body.pixelSize
                                    font.weight: 600
                                    color: Hud.theme.text
                                    wrapMode: Text.Wrap
                                }
                            }
                            Text {
                                objectName: "veskHelpAnswer"
                                textFormat: Text.PlainText
                                width: parent.width
                                visible: entry.modelData.answer !== undefined
                                text: entry.modelData.answer ?? ""
                                font: Hud.theme.body
                                color: Hud.theme.text
                                wrapMode: Text.Wrap
                            }
                            Flow {
                                width: parent.width
                                visible: entry.modelData.sources.length > 0
                                spacing: 6
                                topPadding: 2

                                Repeater {
                                    model: entry.modelData.sources
                                    delegate: Chip {
                                        required property var modelData

                                        objectName: "veskHelpSource"
                                        emoji: "📖"
                                        text: modelData.title
                                        font.pixelSize: 12
                                        font.weight: Font.Normal
                                        Accessible.name: text
                                        onClicked: page._focus(modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "veskHelpOffline"
                textFormat: Text.PlainText
                width: parent.width
                visible: help.offline
                topPadding: 12
                text: I18n.rt("No internet — showing the help saved on this device.")
                font.pixelSize: 12
                color: Hud.theme.red
                wrapMode: Text.Wrap
            }

            Item {
                width: 1
                height: 12
            }

            // The field keeps what was typed when a source clears the search: bound one way.
            HudTextField {
                id: searchField
                objectName: "vesk-help-search"
                width: parent.width
                label: I18n.rt("Search help")
                leadingIcon: Qt.resolvedUrl("../views/icons/search.svg")
                onTextChanged: help.query = text
            }

            Column {
                id: topics
                objectName: "veskHelpTopics"
                width: parent.width
                topPadding: 8

                Repeater {
                    model: help.shown
                    delegate: VeskHelpTopicCard {
                        required property var modelData

                        width: topics.width
                        topic: modelData
                        open: page._isOpen(modelData)
                        onToggled: (open) => page._setOpen(modelData, open)
                    }
                }
            }

            Flow {
                width: parent.width
                topPadding: 12
                spacing: 8

                OutlinedButton {
                    objectName: "veskContactButton"
                    emoji: "🎫"
                    text: I18n.rt("Contact support")
                    Accessible.name: text
                    onClicked: page._contact()
                }
                TextButton {
                    objectName: "veskWebHelpButton"
                    emoji: "📚"
                    spacing: 8
                    text: I18n.rt("Open the full Help Center")
                    Accessible.name: text
                    onClicked: Links.open(page, help.webUrl)
                }
            }
        }
    }

    Component {
        id: contactDialog

        HudDialog {
            id: dialog

            objectName: "veskContactDialog"
            title: I18n.rt("Contact support")
            onOpened: nameField.forceActiveFocus()
            onAccepted: help.contact(nameField.text, contactField.text, messageField.text)
            onClosed: destroy()

            // The fields scroll when the window is too low for them.
            Flickable {
                width: parent.width
                height: Math.min(fields.implicitHeight,
                                 Math.max(120, (page.height + page.header.height) - 260))
                contentWidth: width
                contentHeight: fields.implicitHeight
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: fields
                    width: parent.width
                    spacing: 12

                    HudTextField {
                        id: nameField
                        objectName: "veskContactName"
                        width: parent.width
                        label: I18n.rt("Your name")
                    }
                    HudTextField {
                        id: contactField
                        objectName: "veskContactContact"
                        width: parent.width
                        label: I18n.rt("Phone or email")
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                    }
                    LongField {
                        id: messageField
                        objectName: "veskContactMessage"
                        width: parent.width
                        name: I18n.rt("Your message")
                        placeholder: I18n.rt("Your message")
                        maxLines: 6
                    }
                }
            }

            actions: [
                TextButton {
                    objectName: "veskContactCancel"
                    text: I18n.rt("Cancel")
                    onClicked: dialog.reject()
                },
                FilledButton {
                    objectName: "veskContactSend"
                    text: I18n.rt("Send")
                    onClicked: dialog.accept()
                }
            ]
        }
    }
}
